#pragma once

#include <cstddef>
#include <string>

namespace kv {

// The text cut to at most maxBytes on a character boundary (never inside a
// UTF-8 sequence): what an overlay keeps of a text of any length.
inline std::string cutText(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes) {
        return text;
    }
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace kv
