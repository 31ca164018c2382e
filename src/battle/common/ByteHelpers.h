#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Appends every byte of source to the end of destination.
void appendBytes(std::vector<uint8_t>& destination, const std::vector<uint8_t>& source);

// A 32-bit little-endian length and that many bytes from the cursor into
// text (replacing it); a length of 0 or less leaves text as it was. False,
// with cursor and text untouched, when the length field or the bytes it
// names run past end.
bool readSizedString(const uint8_t*& cursor, const uint8_t* end, std::string& text);

} // namespace kv
