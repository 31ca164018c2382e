#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/util/LogicLong.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A byte array field: absent (length -1 on the wire) or the bytes.
using WireBytes = std::optional<std::vector<uint8_t>>;

// Byte array: int length (-1 when absent), then the bytes.
WireBytes readWireBytes(ByteStream& stream, int32_t max);
void writeWireBytes(ChecksumEncoder& encoder, const WireBytes& bytes);

// Optional id: a presence flag, then the id as two ints.
std::optional<LogicLong> readOptionalLogicLong(ByteStream& stream);
void writeOptionalLogicLong(ChecksumEncoder& encoder, const std::optional<LogicLong>& id);
// Id as two ints; a missing one goes out as (0, 0).
void writeLogicLongOrZero(ChecksumEncoder& encoder, const LogicLong* id);

// A nullable string read into a value: null becomes the empty text.
String readStringOrEmpty(ByteStream& stream, int32_t max);

// Whether the rest of the stream can hold count entries of at least
// minBytes each. A count it cannot hold (or a negative one) sets the
// stream's read error, so nothing is reserved for entries that cannot come.
bool wireCountFits(ByteStream& stream, int32_t count, int32_t minBytes);

// Writes a record, or a default one in place of a missing item, so that the
// count and the entries always agree.
template <class T>
void encodeWireRecord(ChecksumEncoder& encoder, const T* record)
{
    if (record != nullptr) {
        record->encode(encoder);
    } else {
        T().encode(encoder);
    }
}
