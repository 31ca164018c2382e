/*
 * Reads numbers from the front of a character range and turns tagged text into the control bytes a
 * font understands. The number parsers report their progress through consumed, where zero means
 * that nothing was read. The signed parser hands its digits to the unsigned one, and parseRichText
 * makes two passes, tags first and line feeds second.
 */
#include "engine/ui/UIText.h"

namespace f {

uint32_t parseUnsignedPrefix(const char* chars, int32_t length, int32_t& consumed)
{
    uint32_t value = 0;
    consumed = 0;
    while (chars != nullptr && consumed < length && chars[consumed] >= '0' && chars[consumed] <= '9') {
        // Unsigned arithmetic wraps, so "4294967297" gives 1 with all ten digits consumed.
        value = value * 10u + static_cast<uint32_t>(chars[consumed] - '0');
        ++consumed;
    }
    return value;
}

int32_t parseSignedPrefix(const char* chars, int32_t length, int32_t& consumed)
{
    consumed = 0;
    if (chars == nullptr || length <= 0) {
        return 0;
    }
    const bool negative = chars[0] == '-';
    const int32_t skip = negative ? 1 : 0;
    int32_t digits = 0;
    const uint32_t value = parseUnsignedPrefix(chars + skip, length - skip, digits);
    consumed = skip + digits;
    // Negating while still unsigned lets "-2147483648" through without signed overflow. A lone "-"
    // gives 0 with one character consumed.
    const uint32_t result = negative ? 0u - value : value;
    return static_cast<int32_t>(result);
}

float parseFloatPrefix(const char* chars, int32_t length, int32_t& consumed)
{
    consumed = 0;
    if (chars == nullptr || length <= 0) {
        return 0.0f;
    }
    int32_t i = 0;
    const bool negative = chars[0] == '-';
    if (negative) {
        ++i;
    }
    float whole = 0.0f;
    while (i < length && chars[i] >= '0' && chars[i] <= '9') {
        whole = whole * 10.0f + static_cast<float>(chars[i] - '0');
        ++i;
    }
    float fraction = 0.0f;
    float divisor = 1.0f;
    if (i < length && chars[i] == '.') {
        ++i;
        while (i < length && chars[i] >= '0' && chars[i] <= '9') {
            fraction = fraction * 10.0f + static_cast<float>(chars[i] - '0');
            divisor *= 10.0f;
            ++i;
        }
    }
    consumed = i;
    // For "-12.50" whole is 12, fraction 50 and divisor 100, which gives -12.5.
    const float value = whole + fraction / divisor;
    return negative ? -value : value;
}

uint32_t parseHexPrefix(const char* chars, int32_t length, int32_t& consumed)
{
    uint32_t value = 0;
    consumed = 0;
    while (chars != nullptr && consumed < length) {
        const char c = chars[consumed];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
        // "1fF" runs through 1, 31 and 511. Past eight digits the oldest ones are shifted out at
        // the top.
        value = (value << 4) | digit;
        ++consumed;
    }
    return value;
}

namespace Ui {

uint8_t richTextIndex(char c)
{
    if (c >= 'a' && c <= 'z') {
        // 'a' is 97 and gives 11. Capitals take the other branch and overlap this range: 'A' and
        // 'g' both give 17.
        return static_cast<uint8_t>(c - 86);
    }
    return static_cast<uint8_t>(c - 48);
}

std::string parseRichText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Tags are replaced left to right; a replacement never yields a '[' (the
    // index byte of '[' itself is 43), so one pass equals restarting from
    // the start after each replacement.
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '[') {
            out += c;
            ++i;
            continue;
        }
        if (text.size() - i < 4) {
            // No room for a whole tag: the text ends here.
            break;
        }
        const char kind = text[i + 1];
        if (kind == 'C' || kind == 'I') {
            out += kind == 'C' ? RICH_COLOUR : RICH_ICON;
            out += static_cast<char>(richTextIndex(text[i + 2]));
        }
        // Tags have a fixed width, so the fourth character is skipped by position. "[C3]Hi"
        // becomes the bytes 1 and 3 followed by "Hi".
        i += 4;
    }
    // This pass turns two characters into one at most, so the reserved size is enough. A backslash
    // that is last or not followed by 'n' stays as it is.
    std::string result;
    result.reserve(out.size());
    for (size_t j = 0; j < out.size(); ++j) {
        if (out[j] == '\\' && j + 1 < out.size() && out[j + 1] == 'n') {
            result += '\n';
            ++j;
        } else {
            result += out[j];
        }
    }
    return result;
}

}  // namespace Ui
}  // namespace f
