// The key-store file decoder on arbitrary bytes: it refuses or accepts
// without crashing, and every accepted store written back reads as itself.
#include "platform/identity/KeyStoreFile.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> items;
    std::string reason;
    if (!f::parseKeyStoreText(reinterpret_cast<const char*>(data), size, items, reason)) {
        if (!items.empty() || reason.empty())
            std::abort();
        return 0;
    }
    const std::string text = f::formatKeyStoreText(items);
    std::map<std::string, std::string> again;
    if (!f::parseKeyStoreText(text.data(), text.size(), again, reason) || again != items)
        std::abort();
    return 0;
}
