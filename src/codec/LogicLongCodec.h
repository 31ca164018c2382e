#pragma once

class ByteStream;
class ChecksumEncoder;
class LogicLong;

// Stream forms of LogicLong: the value type stays free of the codec.
namespace LogicLongCodec {

// Two fixed 32-bit ints, high half first (the form of writeLogicLong).
void encodeAsInts(ChecksumEncoder* encoder, const LogicLong& id);
void decodeAsInts(ByteStream* stream, LogicLong& id);
// Two variable-length ints, high half first; a null id writes (0, 0).
void encode(ChecksumEncoder* encoder, const LogicLong* id);
void decode(ByteStream* stream, LogicLong* id);

} // namespace LogicLongCodec
