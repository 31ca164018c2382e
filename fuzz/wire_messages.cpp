// Feeds a type, a frame version and a payload as a received raw record to the
// client's message decoder over the session factory (in and out of battle
// mode, chained to the game's factory). A type the factory does not make
// leaves the record alone; a refused payload gives no message; whatever
// decodes reaches the dispatcher and is encoded again; that encoding must
// decode and re-encode to the same bytes.
//
// Input layout: bytes 0-1 the message type (big-endian), byte 2 the frame
// version, then the payload.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/client/ServerMessageDispatcher.h"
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

// Checks that what it receives is the message the record named.
class TypeCheckingDispatcher : public kv::ServerMessageDispatcher {
public:
    void dispatchServerMessage(QuillonMessage& message) override
    {
        check(message.getMessageType() == expected);
        ++count;
    }
    int32_t expected = 0;
    int32_t count = 0;
};

void run(LogicMessageFactory& factory, int32_t type, int32_t version, const uint8_t* data, size_t size)
{
    TypeCheckingDispatcher dispatcher;
    dispatcher.expected = type;
    kv::ClientMessageDecoder decoder(&factory, &dispatcher);
    kv::ClientMessaging::RawRecord record;
    record.type = type;
    record.version = version;
    record.length = static_cast<int32_t>(size);
    record.payload = new uint8_t[size + 1];
    if (size > 0) {
        std::memcpy(record.payload, data, size);
    }
    uint8_t* const bytes = record.payload;
    QuillonMessage* first = decoder.decodeMessage(record);
    const bool known = decoder.getLastOutcome() != kv::ClientMessageDecoder::Outcome::UnknownType;
    // Only an unknown type leaves the bytes with the record.
    check(known == (record.payload == nullptr));
    check(known || record.payload == bytes);
    delete[] record.payload;
    if (first == nullptr) {
        return;
    }
    decoder.handleServerMessage(*first);
    check(dispatcher.count == 1);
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
