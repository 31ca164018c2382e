// Decodes a client avatar from the input. Whatever decodes must encode, decode
// again and encode to the same bytes with the same checksum; a refused input
// must leave the avatar as it was.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"

namespace {

void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

std::vector<uint8_t> encoded(const LogicClientAvatar& avatar, int32_t* checksum)
{
    ByteStream stream(256);
    check(avatar.encode(stream));
    *checksum = stream.getCheckSum();
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    LogicClientAvatar avatar;
    int32_t emptyChecksum = 0;
    const std::vector<uint8_t> empty = encoded(avatar, &emptyChecksum);
    ByteStream input(data, static_cast<int32_t>(size));
    if (!avatar.decode(input)) {
        int32_t checksum = 0;
        check(encoded(avatar, &checksum) == empty && checksum == emptyChecksum);
        return 0;
    }
    int32_t first = 0;
    const std::vector<uint8_t> bytes = encoded(avatar, &first);
    LogicClientAvatar again;
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    check(again.decode(stream));
    int32_t second = 0;
    check(encoded(again, &second) == bytes && second == first);
    check(again.getChecksum() == first);
    return 0;
}
