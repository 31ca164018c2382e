// News pages from the fuzzer, as the news menu reads the page it fetched:
// any bytes give at most the kept number of lines, each trimmed, never a
// crash or a read past the page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "menus/options/StateMenuNews.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = kv::StateMenuNews::pageText(std::string(reinterpret_cast<const char*>(data), size));
    int lines = 0;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            ++lines;
            if (text[start] == ' ' || text[end - 1] == ' ')
                __builtin_trap();
        }
        start = end + 1;
    }
    if (lines > 40)
        __builtin_trap();
    return 0;
}
