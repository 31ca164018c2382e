// Feeds a type, a frame version and a payload to the session factory (in and
// out of battle mode) and to the game's factory. Whatever decodes is encoded
// again; that encoding must decode and re-encode to the same bytes.
//
// Input layout: bytes 0-1 the message type (big-endian), byte 2 the frame
// version, then the payload.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"

namespace {

void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

std::vector<uint8_t> payloadOf(QuillonMessage& message)
{
    const ByteStream& s = message.getByteStream();
    const uint8_t* data = s.getByteArray();
    return data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(data, data + s.getLength());
}

MessageDecodeResult decodeCopy(QuillonMessage& message, int32_t version, const uint8_t* data, size_t size)
{
    auto* bytes = new uint8_t[size + 1];
    if (size > 0) {
        std::memcpy(bytes, data, size);
    }
    return message.decodePayload(version, bytes, static_cast<int32_t>(size));
}

void run(LogicMessageFactory& factory, int32_t type, int32_t version, const uint8_t* data, size_t size)
{
    QuillonMessage* first = factory.createMessageByType(type);
    if (first == nullptr) {
        return;
    }
    if (decodeCopy(*first, version, data, size) == MessageDecodeResult::Ok) {
        check(first->getByteStream().getOffset() <= static_cast<int32_t>(size));
        first->getByteStream().destruct();
        if (first->encode()) {
            const std::vector<uint8_t> once = payloadOf(*first);
            QuillonMessage* second = factory.createMessageByType(type);
            check(decodeCopy(*second, version, once.data(), once.size()) == MessageDecodeResult::Ok);
            second->getByteStream().destruct();
            check(second->encode());
            check(payloadOf(*second) == once);
            second->destruct();
            delete second;
        }
    }
    first->destruct();
    delete first;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 16)) {
        return 0;
    }
    const int32_t type = (data[0] << 8) | data[1];
    const int32_t version = data[2];
    LogicGameMessageFactory game;
    LogicZentharMessageFactory session(false, &game);
    LogicZentharMessageFactory battle(true, &game);
    run(session, type, version, data + 3, size - 3);
    run(battle, type, version, data + 3, size - 3);
    return 0;
}
