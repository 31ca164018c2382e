/*
 * Joins byte vectors and reads length-prefixed strings, moving the caller's cursor past what was
 * read so that calls can follow one another.
 */
#include "battle/common/ByteHelpers.h"

namespace kv {

void appendBytes(std::vector<uint8_t>& destination, const std::vector<uint8_t>& source)
{
    destination.insert(destination.end(), source.begin(), source.end());
}

bool readSizedString(const uint8_t*& cursor, const uint8_t* end, std::string& text)
{
    // Four bytes must be left for the length field before it is read.
    if (cursor == nullptr || end == nullptr || end < cursor || end - cursor < 4) {
        return false;
    }
    const uint32_t raw = static_cast<uint32_t>(cursor[0]) | (static_cast<uint32_t>(cursor[1]) << 8) |
                         (static_cast<uint32_t>(cursor[2]) << 16) | (static_cast<uint32_t>(cursor[3]) << 24);
    const int32_t length = static_cast<int32_t>(raw);
    const uint8_t* after = cursor + 4;
    // An empty string still consumes its length field.
    if (length <= 0) {
        cursor = after;
        return true;
    }
    // A length from the data is checked against what is left before anything is copied.
    if (static_cast<int64_t>(length) > end - after) {
        return false;
    }
    // Bytes 03 00 00 00 61 62 63 give "abc" and move the cursor by 7.
    text.assign(reinterpret_cast<const char*>(after), static_cast<size_t>(length));
    cursor = after + length;
    return true;
}

} // namespace kv
