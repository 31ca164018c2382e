// Rich text and the number prefixes from the fuzzer: no read past the
// text's end (the input is copied into an exactly sized buffer), and the
// converted text is never longer than its source.
#include "engine/ui/UIText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string converted = f::Ui::parseRichText(text);
    if (converted.size() > text.size()) {
        std::abort();
    }
    std::unique_ptr<char[]> exact(new char[size > 0 ? size : 1]);
    if (size > 0) {
        std::memcpy(exact.get(), data, size);
    }
    const int32_t length = static_cast<int32_t>(size > 64 ? 64 : size);
    int32_t consumed = 0;
    f::parseUnsignedPrefix(exact.get(), length, consumed);
    if (consumed < 0 || consumed > length) {
        std::abort();
    }
    f::parseSignedPrefix(exact.get(), length, consumed);
    if (consumed < 0 || consumed > length) {
        std::abort();
    }
    f::parseFloatPrefix(exact.get(), length, consumed);
    if (consumed < 0 || consumed > length) {
        std::abort();
    }
    f::parseHexPrefix(exact.get(), length, consumed);
    if (consumed < 0 || consumed > length) {
        std::abort();
    }
    return 0;
}
