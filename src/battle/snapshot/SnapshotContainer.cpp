/*
 * Wraps a block of snapshot bytes in a 14-byte header and takes it out again. pack() tries zlib
 * first, falls back to a raw copy, and fills in the header last. unpack() goes from the header
 * checks to the payload and then the hash, and sets the result fields only once all of them have
 * passed. Both sides use the same offsets, seed and byte order, so a change to one must be matched
 * in the other.
 */
#include "battle/snapshot/SnapshotContainer.h"

#include "foundation/util/MurmurHash2.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

void containerPutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t containerGetLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Deflate never expands by more than about 1032 to 1, so a length beyond
// that of the payload cannot be honest and is refused before allocating.
constexpr uint64_t kContainerMaxRatio = 1032;

} // namespace

SnapshotContainer::Result SnapshotContainer::pack(const uint8_t* bytes, size_t length, uint32_t value,
                                                  uint8_t version, std::vector<uint8_t>& out)
{
    out.clear();
    if (length == 0 || length > MAX_LENGTH) {
        return BAD_LENGTH;
    }
    const uLong bound = compressBound(static_cast<uLong>(length));
    // Sized for the largest result compressBound() allows and cut to the real size below. The
    // payload is written straight behind the header's place, so it never has to be moved.
    out.resize(HEADER_BYTES + bound);
    uLongf packed = bound;
    const int rc = compress(out.data() + HEADER_BYTES, &packed, bytes, static_cast<uLong>(length));
    uint8_t flag = 1;
    // A tie counts as no gain: 100 bytes that pack to 100 are stored raw under flag 0.
    if (rc != Z_OK || packed >= length) {
        // Stored as it is: a reader still gets the battle back.
        flag = 0;
        packed = static_cast<uLongf>(length);
        out.resize(HEADER_BYTES + length);
        std::copy(bytes, bytes + length, out.begin() + HEADER_BYTES);
    }
    out.resize(HEADER_BYTES + packed);
    // Offsets: version 0, value 1 to 4, hash 5 to 8, flag 9, length 10 to 13.
    out[0] = version;
    containerPutLe32(&out[1], value);
    containerPutLe32(&out[5], f::murmurHash2(bytes, static_cast<int32_t>(length), HASH_SEED));
    out[9] = flag;
    containerPutLe32(&out[10], static_cast<uint32_t>(length));
    return OK;
}

SnapshotContainer::Result SnapshotContainer::unpack(const uint8_t* bytes, size_t length, Unpacked& out)
{
    out = Unpacked();
    if (bytes == nullptr || length < HEADER_BYTES) {
        return TRUNCATED;
    }
    const uint8_t version = bytes[0];
    if (version != VERSION_BASIC && version != VERSION_EXTENDED && version != VERSION_EVENTS) {
        return BAD_VERSION;
    }
    const uint8_t flag = bytes[9];
    if (flag > 1) {
        return BAD_FLAG;
    }
    const uint32_t hash = containerGetLe32(bytes + 5);
    const uint32_t size = containerGetLe32(bytes + 10);
    const size_t payload = length - HEADER_BYTES;
    if (size == 0 || size > MAX_LENGTH) {
        return BAD_LENGTH;
    }
    std::vector<uint8_t> data;
    if (flag == 0) {
        if (payload != size) {
            return TRUNCATED;
        }
        data.assign(bytes + HEADER_BYTES, bytes + length);
    } else {
        // A payload of 10 bytes may claim at most 10 * 1032 + 64 = 10384 bytes.
        if (static_cast<uint64_t>(size) > static_cast<uint64_t>(payload) * kContainerMaxRatio + 64) {
            return BAD_LENGTH;
        }
        data.resize(size);
        uLongf produced = size;
        // Goes in as the bytes available and comes back as the bytes read, so data trailing the
        // stream shows up as a smaller number.
        uLong consumed = static_cast<uLong>(payload);
        const int rc = uncompress2(data.data(), &produced, bytes + HEADER_BYTES, &consumed);
        // The stream must end exactly at the payload's end and give the length.
        if (rc != Z_OK || produced != size || consumed != payload) {
            return INFLATE_FAILED;
        }
    }
    if (f::murmurHash2(data.data(), static_cast<int32_t>(data.size()), HASH_SEED) != hash) {
        return HASH_MISMATCH;
    }
    out.version = version;
    out.value = containerGetLe32(bytes + 1);
    out.compressed = flag == 1;
    out.bytes = std::move(data);
    return OK;
}

} // namespace kv
