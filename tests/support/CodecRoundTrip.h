#pragma once

#include "codec/ByteStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace codectest {

using Bytes = std::vector<uint8_t>;

// The bytes written so far.
inline Bytes written(const ByteStream& stream)
{
    const uint8_t* data = stream.getByteArray();
    return data == nullptr ? Bytes() : Bytes(data, data + stream.getLength());
}

// Reads from an exact-size copy, so any read past the data trips ASan.
struct Reader {
    explicit Reader(const Bytes& bytes) : stream(bytes.data(), static_cast<int32_t>(bytes.size())) {}
    ~Reader() { stream.destruct(); }
    ByteStream stream;
};

struct Encoded {
    std::vector<uint8_t> bytes;
    int32_t checksum = 0;
};

// What write puts into a fresh byte stream, with the stream's checksum.
template <class Write>
Encoded encode(Write&& write)
{
    ByteStream stream(64);
    write(stream);
    Encoded out;
    out.bytes.assign(stream.getByteArray(), stream.getByteArray() + stream.getLength());
    out.checksum = stream.getCheckSum();
    return out;
}

inline std::unique_ptr<ByteStream> reader(const std::vector<uint8_t>& bytes)
{
    return std::make_unique<ByteStream>(bytes.data(), static_cast<int32_t>(bytes.size()));
}

} // namespace codectest
