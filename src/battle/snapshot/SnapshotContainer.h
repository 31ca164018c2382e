#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// The envelope a battle snapshot leaves the match in: version byte, a
// caller value, the MurmurHash2 of the uncompressed bytes, a compressed
// flag and the uncompressed length (these three words least significant
// byte first), then the payload: zlib data under flag 1, the raw bytes
// under flag 0 (used when compression does not shrink them).
class SnapshotContainer {
public:
    static constexpr size_t HEADER_BYTES = 14;
    static constexpr uint32_t HASH_SEED = 179424691u;
    // The payload layout of the versions a reader accepts.
    static constexpr uint8_t VERSION_BASIC = 1;
    static constexpr uint8_t VERSION_EXTENDED = 2;
    // The extended layout followed by the match's queue of pending events
    // (drops paid for and not yet dropped, battle events, built-in drops).
    static constexpr uint8_t VERSION_EVENTS = 3;
    // Largest uncompressed payload accepted from outside.
    static constexpr uint32_t MAX_LENGTH = 64u * 1024u * 1024u;

    enum Result {
        OK = 0,
        TRUNCATED = 1,       // shorter than its header, or a raw payload of the wrong size
        BAD_VERSION = 2,
        BAD_FLAG = 3,
        BAD_LENGTH = 4,      // zero, above MAX_LENGTH, or more than the payload can inflate to
        INFLATE_FAILED = 5,  // not a zlib stream, or one that does not give exactly the length
        HASH_MISMATCH = 6,
        COMPRESS_FAILED = 7,
    };

    struct Unpacked {
        uint8_t version = 0;
        uint32_t value = 0;
        bool compressed = false;
        std::vector<uint8_t> bytes;
    };

    // Replaces out by the container of the bytes.
    static Result pack(const uint8_t* bytes, size_t length, uint32_t value, uint8_t version, std::vector<uint8_t>& out);
    // Checks the header, inflates (or copies) the payload and verifies its
    // hash; on any failure out.bytes is left empty.
    static Result unpack(const uint8_t* bytes, size_t length, Unpacked& out);
};

} // namespace kv
