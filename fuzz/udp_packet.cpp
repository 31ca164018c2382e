// Feeds one battle datagram to the channel (open on a memory port) and, on
// its own, the packet decoder. Whatever decodes is encoded again and must
// decode to the same acknowledgements and messages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/udp/MemoryDatagramPort.h"
#include "protocol/udp/UdpMessage.h"
#include "protocol/udp/UdpPacket.h"
#include "protocol/udp/UdpSocket.h"
#include "protocol/udp/UdpSocketMessageListener.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"

namespace {

// Tests the packet decoder twice over the same bytes: directly, with an encode and decode round
// trip, then behind a session id through an open socket on an in-memory port. A failed check
// traps, which the fuzzer records as a crash.
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

class DropListener : public IUdpSocketMessageListener {
public:
    // destruct() runs before the unique_ptr frees the message at the end of the call.
    void onUdpMessage(std::unique_ptr<QuillonMessage> message) override { message->destruct(); }
};

const uint8_t kFuzzSessionId[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const auto length = static_cast<int32_t>(size);
    LogicZentharMessageFactory factory(true, nullptr);
    UdpPacket packet;
    if (packet.decode(data, length, factory) == UdpRefusal::None) {
        // These pointers are borrowed from packet, which must outlive the list.
        std::vector<const UdpMessage*> list;
        // encode() writes last to first: hand it the reverse to keep the order.
        for (auto it = packet.getMessages().rbegin(); it != packet.getMessages().rend(); ++it)
            list.push_back(it->get());
        ByteStream out(128);
        // Messages A, B, C are listed as C, B, A and written as A, B, C. If only two fit, those
        // are A and B, so index i below names the same message in both packets.
        const int32_t fitted = UdpPacket::encode(packet.getAcks(), list, out);
        UdpPacket again;
        // A longer encoding is not decoded again, so the round trip is checked only up to this
        // size.
        if (out.getLength() <= UdpPacket::MAX_DECODED_SIZE) {
            check(again.decode(out.getByteArray(), out.getLength(), factory) == UdpRefusal::None);
            check(again.getAcks() == packet.getAcks());
            check(static_cast<int32_t>(again.getMessages().size()) == fitted);
            for (int32_t i = 0; i < fitted; ++i) {
                const UdpMessage& a = *packet.getMessages()[static_cast<size_t>(i)];
                const UdpMessage& b = *again.getMessages()[static_cast<size_t>(i)];
                check(a.getSequence() == b.getSequence() && a.getType() == b.getType() &&
                      a.isReliable() == b.isReliable() && a.getPayload() == b.getPayload());
            }
        }
    }

    auto port = std::make_unique<MemoryDatagramPort>();
    // Kept because the socket takes ownership of the port on the next line; it is usable only
    // while the socket holds the port.
    MemoryDatagramPort* net = port.get();
    UdpSocket socket(std::move(port));
    socket.setMessageFactory(std::make_unique<LogicZentharMessageFactory>(true, nullptr));
    check(socket.open(String("10.0.0.1"), 9000, kFuzzSessionId, 10));
    // Starts with the same ten bytes given to open(), so the fuzzed part follows a matching
    // session id.
    std::vector<uint8_t> datagram(kFuzzSessionId, kFuzzSessionId + 10);
    datagram.insert(datagram.end(), data, data + size);
    // The sender is the address and port passed to open(), written as a number with 10 in the top
    // byte and 1 in the lowest.
    net->deliver((10u << 24) | 1u, 9000, datagram);
    net->deliver((10u << 24) | 1u, 9000, datagram); // the same again: duplicates
    DropListener listener;
    socket.update(&listener, 0.1F, 0.1F);
    socket.update(&listener, 0.3F, 0.4F);
    // Read after both updates, so whatever they sent is covered by the 1400-byte limit.
    for (const auto& sent : net->sent)
        check(sent.bytes.size() <= 1400);
    return 0;
}
