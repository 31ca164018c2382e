/*
 * Drives a UdpSocket over an in-memory port, with no network and no real clock. In the fixture
 * tests, arrive() puts a server datagram into the port, step() moves the time and lets the socket
 * read, deliver and send, and the outcome is read from the listener's turns, the port's sent list
 * and the socket's state. serverDatagram() and decodeSent() are the server's two halves of the
 * wire format, and the turn of a heartbeat tells one message from another. The sequence comparison
 * and the opening of a socket are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/udp/MemoryDatagramPort.h"
#include "protocol/udp/UdpConnection.h"
#include "protocol/udp/UdpMessage.h"
#include "protocol/udp/UdpPacket.h"
#include "protocol/udp/UdpSocket.h"
#include "protocol/udp/UdpSocketMessageListener.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"

namespace {

constexpr uint32_t kServerAddress = (10u << 24) | 1u; // 10.0.0.1
constexpr uint16_t kServerPort = 9000;
const uint8_t kSessionId[10] = {'S', 'E', 'S', 'S', 'I', 'O', 'N', '-', 'I', 'D'};

class RecordingUdpListener : public IUdpSocketMessageListener {
public:
    void onUdpMessage(std::unique_ptr<QuillonMessage> message) override
    {
        // A message of another type is recorded as -1, so an unexpected delivery breaks the
        // comparison of turns instead of passing unseen.
        auto* heartbeat = dynamic_cast<SectorHeartbeatMessage*>(message.get());
        turns.push_back(heartbeat != nullptr ? heartbeat->getTurn() : -1);
    }
    std::vector<int32_t> turns;
};

std::vector<uint8_t> heartbeatPayload(int32_t turn)
{
    SectorHeartbeatMessage message;
    message.setTurn(turn);
    message.setChecksum(turn * 7);
    message.encode();
    const ByteStream& s = message.getByteStream();
    // The bytes are copied out before destruct(), so the returned vector does not depend on the
    // message's stream.
    std::vector<uint8_t> bytes(s.getByteArray(), s.getByteArray() + s.getLength());
    message.destruct();
    return bytes;
}

struct ServerMessage {
    int32_t sequence;
    bool reliable;
    int32_t turn;
};

// A datagram as the server sends it: session id, acknowledgements, messages
// (each a heartbeat carrying its turn).
std::vector<uint8_t> serverDatagram(const std::vector<uint8_t>& acks, const std::vector<ServerMessage>& messages)
{
    // Keeps the messages alive until encode() has run, since list holds bare pointers to them.
    std::vector<std::unique_ptr<UdpMessage>> owned;
    std::vector<const UdpMessage*> list;
    // encode() writes the list last to first; reverse so the wire keeps the given order.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        owned.push_back(std::make_unique<UdpMessage>(it->sequence, it->reliable, SectorHeartbeatMessage::MESSAGE_TYPE,
                                                     heartbeatPayload(it->turn)));
        list.push_back(owned.back().get());
    }
    ByteStream out(128);
    UdpPacket::encode(acks, list, out);
    std::vector<uint8_t> datagram(kSessionId, kSessionId + 10);
    // When the packet encodes to nothing, the datagram is the bare ten-byte session id, and the
    // stream's array is not touched.
    if (out.getLength() > 0)
        datagram.insert(datagram.end(), out.getByteArray(), out.getByteArray() + out.getLength());
    return datagram;
}

// Decodes what the client sent (after its session id) with a battle factory.
struct SentPacket {
    std::vector<uint8_t> acks;
    std::vector<int32_t> sequences;
};

SentPacket decodeSent(const MemoryDatagramPort::Datagram& datagram)
{
    LogicZentharMessageFactory factory(true, nullptr);
    UdpPacket packet;
    // The ten id bytes are skipped without being compared, so the datagram must be at least that
    // long. A refusal is recorded as a failure, but the test goes on with whatever the packet
    // holds.
    EXPECT_EQ(UdpRefusal::None, packet.decode(datagram.bytes.data() + 10,
                                              static_cast<int32_t>(datagram.bytes.size()) - 10, factory));
    SentPacket sent;
    sent.acks = packet.getAcks();
    for (const auto& message : packet.getMessages())
        sent.sequences.push_back(message->getSequence());
    return sent;
}

// A channel opened to the server's address on an in-memory port. A test may call SetUp() again to
// get a fresh socket and port, but listener and now carry over from before.
class UdpChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto port = std::make_unique<MemoryDatagramPort>();
        // The bare pointer is taken before ownership moves into the socket; it is valid only as
        // long as that socket lives, so both are replaced together.
        net = port.get();
        socket = std::make_unique<UdpSocket>(std::move(port));
        socket->setMessageFactory(std::make_unique<LogicZentharMessageFactory>(true, nullptr));
        ASSERT_TRUE(socket->open(String("10.0.0.1"), kServerPort, kSessionId, 10));
    }

    void arrive(std::vector<uint8_t> datagram, uint32_t address = kServerAddress, uint16_t port = kServerPort)
    {
        net->deliver(address, port, std::move(datagram));
    }

    void step(float dt = 0.0F)
    {
        // The clock moves before the update, so dt and now agree. A dt of zero handles what has
        // arrived without letting any time pass.
        now += dt;
        socket->update(&listener, dt, now);
    }

    // The server's first answer ends the probing.
    void answerProbe()
    {
        arrive(serverDatagram({}, {}));
        step();
        // Drops the probes sent so far, so that a test counts only what it causes afterwards.
        net->sent.clear();
    }

    MemoryDatagramPort* net = nullptr;
    std::unique_ptr<UdpSocket> socket;
    RecordingUdpListener listener;
    float now = 0.0F;
};

TEST(UdpMessageTest, SequenceComparisonWrapsAtHalfTheRange)
{
    struct Case {
        int32_t sequence;
        int32_t expected;
        bool newer;
    };
    // Numbers live on a circle of 256. In these cases a forward distance of 1 to 127 is newer: 20
    // is 76 ahead of 200. A distance of 0 or above 128 is not: 100 is 156 ahead of 200. At exactly
    // 128 the larger number counts as newer, so 128 is newer than 0, but 0 is not newer than 128.
    const Case cases[] = {
        {0, 255, true},    // 0 - (-1) = 1
        {192, 64, true},   // 64 - (-64) = 128
        {2, 1, true},      {1, 2, false},  {5, 5, false},   {127, 0, true},
        {128, 0, true},    {0, 128, false}, {255, 0, false}, {64, 192, false}, {100, 200, false}, {20, 200, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.newer, UdpMessage::isNewer(c.sequence, c.expected)) << c.sequence << " vs " << c.expected;
}

TEST_F(UdpChannelTest, DeliversOutOfOrderReliableMessagesInSequence)
{
    // A new channel expects number 1 first, so 2 and 3 have to wait. When 1 arrives, a single
    // update delivers all three and the expected number becomes 4.
    arrive(serverDatagram({}, {{2, true, 20}, {3, true, 30}}));
    step();
    EXPECT_TRUE(listener.turns.empty());
    EXPECT_EQ(2, socket->getConnection()->getReceiveBuffer().getWaitingCount());
    arrive(serverDatagram({}, {{1, true, 10}}));
    step();
    EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), listener.turns);
    EXPECT_EQ(4, socket->getConnection()->getReceiveBuffer().getExpected());
}

TEST_F(UdpChannelTest, DuplicateReliableMessageIsAcknowledgedAgainButNotDelivered)
{
    answerProbe();
    // The second pass sends the same datagram again. The copy must be acknowledged too, because
    // the first acknowledgement may have been lost and the sender would otherwise keep resending.
    // Each answer goes out in the same update, with no time passing.
    for (int i = 0; i < 2; ++i) {
        arrive(serverDatagram({}, {{1, true, 10}}));
        step();
        ASSERT_EQ(1u, net->sent.size());
        EXPECT_EQ((std::vector<uint8_t>{1}), decodeSent(net->sent.back()).acks);
        net->sent.clear();
    }
    EXPECT_EQ((std::vector<int32_t>{10}), listener.turns);
    // A second copy of a waiting message is dropped too.
    arrive(serverDatagram({}, {{3, true, 30}, {3, true, 31}}));
    step();
    // Number 3 waits for the missing 2, so exactly one entry is left, however many copies came.
    EXPECT_EQ(1, socket->getConnection()->getReceiveBuffer().getWaitingCount());
}

TEST_F(UdpChannelTest, UnreliableMessageSkipsTheGapAfterDeliveringWaitingOnes)
{
    arrive(serverDatagram({}, {{3, true, 30}, {5, false, 50}, {4, false, 40}}));
    step();
    // 3 waited inside the skipped gap: delivered before 5, never lost; 4 is now old.
    EXPECT_EQ((std::vector<int32_t>{30, 50}), listener.turns);
    // The unreliable 5 does not wait for 1, 2 and 4: it moves the expected number past itself to
    // 6, which makes the 4 arriving after it too old.
    EXPECT_EQ(6, socket->getConnection()->getReceiveBuffer().getExpected());
    EXPECT_EQ(0, socket->getConnection()->getReceiveBuffer().getWaitingCount());
}

// A reliable message waiting with the very number an unreliable one skips to
// goes with the skip: numbers stay in order, and it does not linger behind
// the expected number to be delivered 256 numbers later in place of a new
// reliable message of that number.
TEST_F(UdpChannelTest, WaitingReliableMessageWithTheSkippedToNumberIsNotLeftBehind)
{
    // Reliable 2 and 3 wait for the missing 1. The unreliable 3 then releases 2, is delivered
    // itself as turn 31, and the waiting 3 with turn 30 is dropped, so number 3 is delivered once.
    arrive(serverDatagram({}, {{2, true, 20}, {3, true, 30}, {3, false, 31}}));
    step();
    EXPECT_EQ((std::vector<int32_t>{20, 31}), listener.turns);
    EXPECT_EQ(0, socket->getConnection()->getReceiveBuffer().getWaitingCount());
    EXPECT_EQ(4, socket->getConnection()->getReceiveBuffer().getExpected());
    listener.turns.clear();
    // Once round the number space: a fresh reliable 3 arriving early waits
    // and is delivered itself when the gap fills.
    for (int32_t s = 4; s <= 256; ++s) {
        // The mask keeps the number within a byte: the loop sends 4 to 255 and then 256 & 0xFF =
        // 0, which brings the expected number round to 1.
        arrive(serverDatagram({}, {{s & 0xFF, false, s}}));
        step();
    }
    listener.turns.clear();
    // Reliable 3 comes first and waits until 1 and 2 have filled the gap. Had the old 3 stayed in
    // the buffer, turn 30 would appear here in place of 1003.
    arrive(serverDatagram({}, {{3, true, 1003}, {1, false, 1001}, {2, false, 1002}}));
    step();
    EXPECT_EQ((std::vector<int32_t>{1001, 1002, 1003}), listener.turns);
}

TEST_F(UdpChannelTest, ReceiveSequenceWrapsFrom255To0)
{
    // Unreliable messages 1 to 254 bring the expected number to 255, the last one before the wrap.
    for (int32_t s = 1; s <= 254; ++s) {
        arrive(serverDatagram({}, {{s, false, s}}));
        step();
    }
    ASSERT_EQ(255, socket->getConnection()->getReceiveBuffer().getExpected());
    listener.turns.clear();
    // 0 arrives ahead of 255 and has to wait as the later message, though it is the smaller
    // number. Once 255 is delivered, 0 follows in the same update and 1 is expected next.
    arrive(serverDatagram({}, {{0, true, 1000}, {255, true, 255}}));
    step();
    EXPECT_EQ((std::vector<int32_t>{255, 1000}), listener.turns);
    EXPECT_EQ(1, socket->getConnection()->getReceiveBuffer().getExpected());
}

TEST_F(UdpChannelTest, ProbesUntilTheFirstReplyThenResendsUnackedEveryInterval)
{
    UdpCheckConnectionMessage check;
    ASSERT_TRUE(socket->sendMessage(check, now));
    check.destruct();
    step(0.21F);
    // One datagram comes from sendMessage() itself and one from the update, whose 0.21 seconds
    // exceed the resend interval.
    ASSERT_EQ(2u, net->sent.size());
    for (const auto& datagram : net->sent) {
        // Until the server has answered, a send is a probe of the full 1400 bytes that begins with
        // the session id.
        ASSERT_EQ(1400u, datagram.bytes.size());
        EXPECT_EQ(0, std::memcmp(datagram.bytes.data(), kSessionId, 10));
        EXPECT_EQ(kServerAddress, datagram.address);
        EXPECT_EQ(kServerPort, datagram.port);
    }
    answerProbe();
    // Time counts from the send at 0.21: another 0.19 is still within the interval, and 0.19 +
    // 0.02 = 0.21 is past it. Message 1 then goes out because nothing has acknowledged it.
    step(0.19F);
    EXPECT_TRUE(net->sent.empty());
    step(0.02F);
    ASSERT_EQ(1u, net->sent.size());
    EXPECT_EQ((std::vector<int32_t>{1}), decodeSent(net->sent.back()).sequences);
    // Acknowledged: the next flush carries nothing but the session id.
    arrive(serverDatagram({1}, {}));
    step(0.21F);
    // The sent list was not cleared after the previous flush, so the new datagram is the second
    // entry.
    ASSERT_EQ(2u, net->sent.size());
    EXPECT_EQ(10u, net->sent.back().bytes.size());
    EXPECT_EQ(0, socket->getConnection()->getSendBuffer().getCount());
}

TEST_F(UdpChannelTest, SendBufferRefusesFrom128OutstandingAndSendsOversizedPacketsLater)
{
    // Ends the probing first, so that the sends below carry messages and not padding.
    answerProbe();
    SectorHeartbeatMessage message;
    for (int32_t i = 0; i < UdpSendBuffer::MAX_OUTSTANDING; ++i) {
        message.setTurn(i);
        // The 40 state bytes make the messages too large to share one datagram: 128 of them need
        // at least 128 * 40 = 5120 bytes against a limit of 1400.
        message.setStateBytes(WireBytes(std::vector<uint8_t>(40, 0x5A)));
        ASSERT_TRUE(socket->sendMessage(message, now)) << i;
        message.destruct();
    }
    message.setTurn(128);
    // Nothing has been acknowledged, so the 129th message finds the buffer full and is turned
    // away.
    EXPECT_FALSE(socket->sendMessage(message, now));
    message.destruct();
    // Every packet stays below one datagram; together the flushes carry no
    // more than fits, newest first.
    for (const auto& datagram : net->sent)
        EXPECT_LT(datagram.bytes.size(), 1400u);
    const SentPacket last = decodeSent(net->sent.back());
    EXPECT_LT(last.sequences.size(), 128u);
    // Numbering starts at 1, so the 128th message has number 128, and as the newest it stands
    // first in the packet.
    EXPECT_EQ(128, last.sequences.front());
}

TEST_F(UdpChannelTest, DatagramSizesAndSilence)
{
    // 1400 bytes is already too long and 9 cannot hold a session id. Both are refused and counted,
    // and neither ends the silence, which therefore reads the full 1.5 seconds. The last refusal
    // is that of the second datagram.
    arrive(std::vector<uint8_t>(1400, 0));
    arrive(std::vector<uint8_t>(9, 0));
    step(1.5F);
    EXPECT_EQ(UdpRefusal::TooSmall, socket->getLastRefusal());
    EXPECT_EQ(2, socket->getRefusedCount());
    EXPECT_FLOAT_EQ(1.5F, socket->getTimeSinceLastDatagram());
    // A bare session id is a valid datagram: it resets the silence to zero even in an update of
    // 0.5 seconds, and delivers no message.
    arrive(std::vector<uint8_t>(kSessionId, kSessionId + 10));
    step(0.5F);
    EXPECT_FLOAT_EQ(0.0F, socket->getTimeSinceLastDatagram());
    EXPECT_TRUE(listener.turns.empty());
    socket->setTimeout(2.0F);
    // 1.9 seconds stay under the timeout of 2.0, and 1.9 + 0.2 = 2.1 pass it. The channel then
    // counts as dead but is still open.
    step(1.9F);
    EXPECT_TRUE(socket->isAlive());
    step(0.2F);
    EXPECT_FALSE(socket->isAlive()); // the session now sends battle messages over TCP
    EXPECT_TRUE(socket->isOpen());
}

TEST_F(UdpChannelTest, HostileDatagramsAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t address;
        uint16_t port;
        UdpRefusal reason;
        // True for a bad datagram that comes from the server's own address and port; one from any
        // other source is refused and leaves the channel open.
        bool closes;
    };
    auto withId = [](std::vector<uint8_t> tail) {
        // Sized once: growing by insert trips a false GCC 12 bounds warning.
        std::vector<uint8_t> d(10 + tail.size());
        std::copy(kSessionId, kSessionId + 10, d.begin());
        std::copy(tail.begin(), tail.end(), d.begin() + 10);
        return d;
    };
    // One heartbeat announcing 63 payload bytes, followed by 4.
    ByteStream head(16);
    // The fields are in wire order: no acknowledgements, one message, its sequence number, its
    // type, a flag and the payload length.
    head.writeVInt(0);
    head.writeVInt(1);
    head.writeByte(1);
    head.writeVInt(SectorHeartbeatMessage::MESSAGE_TYPE);
    head.writeBoolean(true);
    head.writeVInt(63);
    std::vector<uint8_t> heartbeatHead(head.getByteArray(), head.getByteArray() + head.getLength());
    heartbeatHead.insert(heartbeatHead.end(), 4, 0);
    std::vector<uint8_t> wrongId = serverDatagram({}, {{1, true, 1}});
    // Flips a single bit of the id in an otherwise well-formed datagram, so that nothing else can
    // cause the refusal.
    wrongId[0] ^= 1;
    // In a one-byte VInt 0x40 is the sign bit, so 0x42 is a negative count. 0x3F is 63: as an
    // acknowledgement count it has two bytes after it, as a message count four, so neither can be
    // met.
    const Case cases[] = {
        {"other port", serverDatagram({}, {{1, true, 1}}), kServerAddress, 9001, UdpRefusal::WrongSource, false},
        {"other host", serverDatagram({}, {{1, true, 1}}), kServerAddress + 1, kServerPort, UdpRefusal::WrongSource,
         false},
        {"session id", wrongId, kServerAddress, kServerPort, UdpRefusal::SessionIdMismatch, true},
        {"ack count", withId({0x40 | 0x02}), kServerAddress, kServerPort, UdpRefusal::BadAckCount, true},
        {"ack past end", withId({0x3F, 1, 2}), kServerAddress, kServerPort, UdpRefusal::BadAckCount, true},
        {"message count", withId({0, 0x3F, 1, 2, 3, 4}), kServerAddress, kServerPort, UdpRefusal::BadMessageCount,
         true},
        {"unknown type", withId({0, 1, 1, 0x8A, 0x01, 1, 0}), kServerAddress, kServerPort, UdpRefusal::UnknownType,
         true},
        {"payload past end", withId(heartbeatHead), kServerAddress, kServerPort, UdpRefusal::Truncated, true},
    };
    for (const Case& c : cases) {
        // Each case needs its own socket, since several of them close it and the last refusal
        // would otherwise carry over.
        SetUp();
        arrive(c.bytes, c.address, c.port);
        step(0.1F);
        EXPECT_EQ(c.reason, socket->getLastRefusal()) << c.name << ": " << describeUdpRefusal(socket->getLastRefusal());
        EXPECT_EQ(!c.closes, socket->isOpen()) << c.name;
        EXPECT_TRUE(listener.turns.empty()) << c.name;
    }
    // A refused source never re-targets the channel.
    SetUp();
    arrive(serverDatagram({}, {{1, true, 1}}), kServerAddress + 1, 7);
    UdpCheckConnectionMessage check;
    socket->sendMessage(check, now);
    check.destruct();
    EXPECT_EQ(kServerAddress, net->sent.back().address);
}

// The session id is compared whole: a datagram differing in any one of its
// ten bytes is refused.
TEST_F(UdpChannelTest, SessionIdDifferingInAnyOneByteIsRefused)
{
    // A mismatch closes the socket, so each position starts with a new one.
    for (size_t position = 0; position < 10; ++position) {
        SetUp();
        std::vector<uint8_t> datagram = serverDatagram({}, {{1, true, 1}});
        datagram[position] ^= 0x20;
        arrive(datagram);
        step(0.1F);
        EXPECT_EQ(UdpRefusal::SessionIdMismatch, socket->getLastRefusal()) << position;
        EXPECT_TRUE(listener.turns.empty()) << position;
    }
}

TEST(UdpSocketOpenTest, RefusesWhatCannotBeAChannel)
{
    struct Case {
        const char* host;
        int32_t port;
        int32_t idLength;
        bool failOpen;
        bool ok;
    };
    // Ten and sixteen id bytes are accepted, nine are not. The host must be four dotted numbers of
    // at most 255, so a host name is refused and not looked up, and port 0 is refused as well. The
    // last row is valid in itself and fails only because the port refuses to open.
    const Case cases[] = {
        {"10.0.0.1", 9000, 10, false, true},  {"10.0.0.1", 9000, 16, false, true},
        {"10.0.0", 9000, 10, false, false},   {"10.0.0.256", 9000, 10, false, false},
        {"host.example", 9000, 10, false, false}, {"10.0.0.1.5", 9000, 10, false, false},
        {"10.0.0.1", 0, 10, false, false},    {"10.0.0.1", 9000, 9, false, false},
        {"10.0.0.1", 9000, 10, true, false},
    };
    const uint8_t id[16] = {};
    for (const Case& c : cases) {
        auto port = std::make_unique<MemoryDatagramPort>();
        port->failOpen = c.failOpen;
        UdpSocket socket(std::move(port));
        socket.setMessageFactory(std::make_unique<LogicZentharMessageFactory>(true, nullptr));
        EXPECT_EQ(c.ok, socket.open(String(c.host), c.port, id, c.idLength)) << c.host << " " << c.idLength;
        // A channel counts as alive as soon as it is open, before any datagram has arrived.
        EXPECT_EQ(c.ok, socket.isAlive()) << c.host;
    }
}

} // namespace
