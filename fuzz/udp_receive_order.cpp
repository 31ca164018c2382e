// Runs of battle messages, as a hostile server may number them, into the
// receive buffer; after every message the buffer's promises must hold: no
// copy is delivered twice, a copy refused while ahead of the expected number
// and nothing of it was known is never delivered, deliveries follow the numbers (each one the expected
// number or, skipping a gap, newer), and every waiting message is ahead of
// the expected number.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <map>
#include <vector>

#include "protocol/udp/UdpMessage.h"
#include "protocol/udp/UdpReceiveBuffer.h"

namespace {

void checkAt(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise at line %d\n", line);
        __builtin_trap();
    }
}
#define check(ok) checkAt((ok), __LINE__)

struct SentCopy {
    uint32_t id;
    uint8_t sequence;
    bool reliable;
};

uint32_t idOf(const UdpMessage& message)
{
    const std::vector<uint8_t>& p = message.getPayload();
    return p.size() == 4 ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3] : 0xFFFFFFFFu;
}

std::unique_ptr<UdpMessage> messageOf(const SentCopy& copy)
{
    std::vector<uint8_t> payload = {uint8_t(copy.id >> 24), uint8_t(copy.id >> 16), uint8_t(copy.id >> 8),
                                    uint8_t(copy.id)};
    return std::make_unique<UdpMessage>(copy.sequence, copy.reliable, 24112, std::move(payload));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    UdpReceiveBuffer buffer;
    std::vector<SentCopy> sent;
    // Copy id -> how far the expected number had moved (in all) when it was
    // delivered or refused. Numbers are 8 bits: a copy sent again once they
    // have moved on by half of them or more reads as new, so the promises
    // below hold within that span.
    std::map<uint32_t, int64_t> delivered;
    std::map<uint32_t, int64_t> refused;
    int64_t moved = 0;
    auto recent = [&moved](const std::map<uint32_t, int64_t>& seen, uint32_t id) {
        const auto it = seen.find(id);
        return it != seen.end() && moved - it->second < 127;
    };
    // Each pair of bytes is one message: its number, then flags (bit 0
    // reliable; bit 1 a copy of an earlier message, chosen by the number
    // byte, as a resend or a network duplicate).
    for (size_t at = 0; at + 1 < size; at += 2) {
        const uint8_t number = data[at];
        const uint8_t flags = data[at + 1];
        SentCopy copy;
        if ((flags & 2) != 0 && !sent.empty()) {
            copy = sent[number % sent.size()];
        } else {
            copy = {static_cast<uint32_t>(sent.size()), number, (flags & 1) != 0};
            sent.push_back(copy);
        }
        bool known = recent(delivered, copy.id);
        for (const auto& waiting : buffer.getWaiting())
            known = known || idOf(*waiting) == copy.id;

        int32_t expected = buffer.getExpected();
        std::vector<std::unique_ptr<UdpMessage>> output;
        // Behind the expected number a copy is refused as old, and may read
        // as new again once the numbers move on; ahead of it, it is refused
        // only as a copy of a waiting message.
        const bool ahead = UdpMessage::isNewer(copy.sequence, expected);
        if (!buffer.processMessage(messageOf(copy), output) && !known && ahead)
            refused[copy.id] = moved;
        for (const auto& message : output) {
            const uint32_t id = idOf(*message);
            check(!recent(delivered, id));
            check(!recent(refused, id));
            const int32_t sequence = message->getSequence();
            check(sequence == expected || UdpMessage::isNewer(sequence, expected));
            moved += ((sequence - expected) & 0xFF) + 1;
            delivered[id] = moved;
            expected = (sequence + 1) & 0xFF;
        }
        check(expected == buffer.getExpected());
        for (const auto& waiting : buffer.getWaiting())
            check(UdpMessage::isNewer(waiting->getSequence(), buffer.getExpected()));
    }
    return 0;
}
