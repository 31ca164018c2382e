/*
 * Runs the client's Messaging against a GamePeer over real loopback sockets, covering framing,
 * ciphers, port failures, full queues, closes and the key exchange. A test usually registers
 * replies with peer.onType(), connects, sends a message built by rawOf(), then polls with
 * eventually() or receive(), because sending and receiving happen on other threads. Ciphers, and
 * the handshake where one is used, are installed before connect(). The peer records each frame
 * both as wire bytes and as decrypted payload, so the two can be compared.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "protocol/transport/Crypto.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/PosixTcpSocket.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/transport/TransportSettings.h"
#include "protocol/wire/session/ClientHelloMessage.h"
#include "protocol/wire/session/KeepAliveMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "support/TransportTestUtil.h"
#include "server/PeerConnection.h"
#include "server/GamePeer.h"

using transport_test::bytesOf;
using transport_test::eventually;
using transport_test::payloadOf;
using transport_test::rawOf;
using transport_test::refusedPort;

namespace {

using Bytes = std::vector<uint8_t>;

// Fills size bytes with seed, seed + 31, seed + 62 and so on, modulo 256; pattern(3, 100) gives
// 100, 131, 162. As 31 is odd, the sequence repeats only after 256 bytes, so shifted or lost bytes
// show up in a comparison.
Bytes pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<uint8_t>(seed + k * 31);
    return bytes;
}

class MessagingTest : public testing::Test {
protected:
    // Port 0 lets the system choose a free port; the tests ask peer.getPort() for it.
    void SetUp() override { ASSERT_TRUE(peer.start("127.0.0.1", 0)); }

    std::unique_ptr<Messaging> connect()
    {
        // 80 is the receive queue's capacity, which
        // FullReceiveQueueHoldsThePeerBackAndLosesNothing relies on.
        auto messaging = std::make_unique<Messaging>(80);
        installCiphers(*messaging);
        messaging->connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
        EXPECT_TRUE(eventually([&] { return messaging->isConnected(); }));
        return messaging;
    }
    void installCiphers(Messaging& messaging)
    {
        // RC4 keeps a running state, so each direction needs an object of its own even though both
        // start from the same key and nonce. Sharing one would let sent bytes move the receiving
        // keystream.
        messaging.setEncrypters(new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()),
                                new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()), nullptr);
    }
    // Waits for count messages and takes them all.
    std::vector<std::unique_ptr<RawMessage>> receive(Messaging& messaging, size_t count)
    {
        std::vector<std::unique_ptr<RawMessage>> received;
        // The inner loop drains whatever has arrived, so the result can hold more than count, or
        // fewer if eventually() gives up. Callers therefore check the size themselves. With count
        // 0 a single drain is enough.
        eventually([&] {
            while (RawMessage* message = messaging.nextMessage())
                received.emplace_back(message);
            return received.size() >= count;
        });
        return received;
    }

    // Must stay declared before peer, which is constructed from it; members are initialised in
    // declaration order.
    TransportSettings settings;
    GamePeer peer{settings};
};

TEST_F(MessagingTest, KeepAliveLeavesAsOneFrameAndItsReplyComesBackEmpty)
{
    auto messaging = connect();
    KeepAliveMessage keepAlive;
    ASSERT_TRUE(messaging->send(rawOf(KeepAliveMessage::MESSAGE_TYPE, 0, payloadOf(keepAlive))));
    ASSERT_TRUE(peer.waitForFrames(1));

    const PeerFrame frame = peer.frames()[0];
    ASSERT_EQ(frame.wire.size(), 8u);
    // The header is seven plain bytes: type 0x277C = 10108 in two, payload length 1 in three,
    // version 0 in two, all big-endian. Only the eighth byte, the payload, is encrypted.
    EXPECT_EQ(Bytes(frame.wire.begin(), frame.wire.begin() + 7), (Bytes{0x27, 0x7C, 0x00, 0x00, 0x01, 0x00, 0x00}));
    // A fresh cipher with the same key and nonce stands where the sender's stood before its first
    // payload, so it must turn 0x01 into the same wire byte.
    RC4Encrypter expected(settings.getNetworkKey(), settings.getConnectionNonce());
    uint8_t one = 0x01;
    expected.encrypt(&one, &one, 1);
    EXPECT_EQ(frame.wire[7], one);
    EXPECT_EQ(frame.payload, Bytes{0x01});

    // The peer's reply has no payload at all; it is queued all the same.
    auto replies = receive(*messaging, 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->getType(), GamePeer::KEEP_ALIVE_REPLY);
    EXPECT_EQ(replies[0]->getLength(), 0);
    EXPECT_EQ(replies[0]->getPayload(), nullptr);
}

TEST_F(MessagingTest, FramesKeepOrderAndCipherStateBothWays)
{
    // The sizes include empty payloads and both sides of 65536, where a length kept in two bytes
    // would wrap. Their order matters too: each payload moves the cipher state, so one byte too
    // many or too few would garble the later ones.
    const size_t sizes[] = {0, 1, 2, 100, 7, 70000, 0, 3, 1024, 65536, 65537, 5};
    peer.onType(10500, [&](PeerConnection& connection, const PeerFrame& frame) {
        // Echo under another type; every third reply dribbles in byte by byte.
        if (frame.version % 3 == 0 && frame.payload.size() < 200)
            connection.sendFrameInPieces(20500, frame.version, frame.payload, 1);
        else
            connection.sendFrame(20500, frame.version, frame.payload);
    });
    auto messaging = connect();
    int32_t version = 0;
    for (size_t size : sizes)
        ASSERT_TRUE(messaging->send(rawOf(10500, version++, pattern(size, static_cast<uint8_t>(size)))));

    auto echoes = receive(*messaging, std::size(sizes));
    ASSERT_EQ(echoes.size(), std::size(sizes));
    // Versions must come back as 0, 1, 2 and so on, which proves the order; the contents prove
    // that both cipher directions stayed in step.
    for (size_t k = 0; k < std::size(sizes); ++k) {
        EXPECT_EQ(echoes[k]->getType(), 20500);
        EXPECT_EQ(echoes[k]->getVersion(), static_cast<int32_t>(k));
        EXPECT_EQ(bytesOf(*echoes[k]), pattern(sizes[k], static_cast<uint8_t>(sizes[k]))) << k;
    }
    std::vector<PeerFrame> frames = peer.frames();
    ASSERT_EQ(frames.size(), std::size(sizes));
    for (size_t k = 0; k < frames.size(); ++k)
        EXPECT_EQ(frames[k].wire.size(), sizes[k] + 7); // one frame, no stray bytes
}

TEST_F(MessagingTest, RefusedSendsFreeTheMessage)
{
    // send() takes the message over even when it returns false, so nothing is deleted here. A
    // caller must not touch a message after passing it in.
    Messaging idle(80);
    EXPECT_FALSE(idle.send(rawOf(10108, 0, {1}))); // not connected

    auto messaging = connect();
    EXPECT_FALSE(messaging->send(rawOf(24101, 0, {1})));        // server-to-client type
    EXPECT_FALSE(messaging->send(rawOf(20000, 0, {})));
    // The length field has three bytes and ends at 0xFFFFFF = 16777215; this payload is exactly
    // one byte longer.
    EXPECT_FALSE(messaging->send(rawOf(10101, 0, Bytes(0x1000000, 0)))); // does not fit the length field
    EXPECT_TRUE(messaging->send(rawOf(10101, 0, Bytes(16, 0))));
    ASSERT_TRUE(peer.waitForFrames(1));
    // Only the 16-byte message reached the wire; a refused one would have raised this count.
    EXPECT_EQ(peer.frames().size(), 1u);
}

TEST_F(MessagingTest, EveryRefusedPortSetsAllPortsFailedAndTheNextConnectClearsIt)
{
    Messaging messaging(80);
    installCiphers(messaging);
    std::vector<std::string> ports;
    for (int k = 0; k < 5; ++k)
        ports.push_back(refusedPort());
    for (const std::string& port : ports)
        messaging.addPort(String(port.c_str()));
    messaging.addPort(String(ports[2].c_str())); // listed once only
    // The failures arrive asynchronously while the messaging works through its list, so the flag
    // is polled instead of being read once.
    messaging.connect(String("127.0.0.1"), String(ports[0].c_str()));
    ASSERT_TRUE(eventually([&] { return messaging.allPortsFailed(); }));
    EXPECT_EQ(messaging.getPortIndex(), 0);
    EXPECT_FALSE(messaging.isConnected());

    messaging.connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
    // Checked without waiting: connect() itself has to clear the flag, before the new attempt has
    // had time to succeed.
    EXPECT_FALSE(messaging.allPortsFailed());
    EXPECT_TRUE(eventually([&] { return messaging.isConnected(); }));
}

TEST_F(MessagingTest, StaleSocketFailureLeavesThePortIndexAlone)
{
    auto messaging = connect();
    // A second port gives the index somewhere to go; with a single entry, a wrongly advanced index
    // could wrap to 0 and go unnoticed.
    messaging->addPort(String("1"));
    // This socket never belonged to the messaging, so its failure report must not touch the live
    // connection, the way a late callback from an earlier attempt must not.
    auto stale = std::make_shared<PosixTcpSocket>(nullptr);
    stale->setSharedPtr(stale);
    messaging->onConnectFailed(stale);
    EXPECT_EQ(messaging->getPortIndex(), 0);
    EXPECT_TRUE(messaging->isConnected());
    EXPECT_FALSE(messaging->allPortsFailed());
}

TEST_F(MessagingTest, FullReceiveQueueHoldsThePeerBackAndLosesNothing)
{
    peer.onType(10501, [](PeerConnection& connection, const PeerFrame&) {
        for (int32_t k = 0; k < 200; ++k)
            connection.sendFrame(20501, k, pattern(10, static_cast<uint8_t>(k)));
    });
    auto messaging = connect();
    ASSERT_TRUE(messaging->send(rawOf(10501, 0, {})));
    // The peer sends 200 frames while nobody takes any out, so the count stops at the capacity of
    // 80. The other 120 have to wait outside the queue without being dropped and without ending
    // the connection.
    ASSERT_TRUE(eventually([&] { return messaging->getReceivedCount() == 80; }));
    EXPECT_TRUE(messaging->isConnected());
    auto received = receive(*messaging, 200);
    ASSERT_EQ(received.size(), 200u);
    // The version carries the sequence number, so a lost, repeated or reordered frame breaks the
    // match at its index.
    for (int32_t k = 0; k < 200; ++k)
        EXPECT_EQ(received[static_cast<size_t>(k)]->getVersion(), k);
}

TEST_F(MessagingTest, FramesBeforeACloseStayUntilTheNextConnect)
{
    peer.onType(10502, [](PeerConnection& connection, const PeerFrame&) {
        for (int32_t k = 0; k < 3; ++k)
            connection.sendFrame(20502, k, {});
        connection.close();
    });
    auto messaging = connect();
    ASSERT_TRUE(messaging->send(rawOf(10502, 0, {})));
    ASSERT_TRUE(eventually([&] { return !messaging->isConnected(); }));
    // Losing the connection does not empty the queue: frames that arrived in full before the close
    // can still be read.
    EXPECT_EQ(receive(*messaging, 3).size(), 3u);

    ASSERT_TRUE(messaging->send(rawOf(10502, 0, {})) == false); // closed: refused
    messaging->connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
    ASSERT_TRUE(eventually([&] { return messaging->isConnected(); }));
    ASSERT_TRUE(messaging->send(rawOf(10502, 0, {})));
    ASSERT_TRUE(eventually([&] { return !messaging->isConnected(); }));
    // This time the three frames are left unread. connect() must discard them before it returns,
    // or the caller would take old messages for the new connection's; the peer sends nothing new,
    // as no request follows.
    messaging->connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
    EXPECT_EQ(messaging->nextMessage(), nullptr); // the unread three of the last connection are gone
}

TEST_F(MessagingTest, DisconnectFreesUnsentMessagesEvenWhenThePeerNeverReads)
{
    // Set before connecting, so the peer reads nothing from the start and its frame list stays
    // empty to the end.
    peer.setReading(false);
    auto messaging = connect();
    // Far more than the socket buffers hold: the sender blocks in its write
    // and the queue fills, so memory stays bounded and later sends are refused.
    int32_t queued = 0;
    // 200 messages of 256 KiB come to 50 MiB. Only the accepted ones are counted, and at least one
    // refusal shows that the backlog has a limit.
    for (int k = 0; k < 200; ++k)
        queued += messaging->send(rawOf(10503, k, Bytes(256 * 1024, 0x11))) ? 1 : 0;
    EXPECT_LT(queued, 200);
    messaging->disconnect(); // frees what waits; the close ends the blocked write
    EXPECT_FALSE(messaging->isConnected());
    messaging.reset();
    EXPECT_TRUE(peer.frames().empty());
}

TEST_F(MessagingTest, SendWhileConnectingIsRefusedAndACloseEndsTheConnectAttempt)
{
    // A listener whose accept queue is full drops new connection requests,
    // so a connect to it stays in progress.
    std::string port;
    int listener = transport_test::listenLoopback(0, &port);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    std::vector<int> fillers;
    for (int k = 0; k < 4; ++k) {
        // The fillers are non-blocking because some of their connects cannot complete either;
        // their results do not matter. They stay open until the end so that the accept queue
        // remains full.
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }

    Messaging messaging(80);
    messaging.connect(String("127.0.0.1"), String(port.c_str()));
    ASSERT_EQ(messaging.getState(), Messaging::STATE_CONNECTING);
    EXPECT_FALSE(messaging.send(rawOf(10108, 0, {1})));
    messaging.disconnect(); // the worker joins the connect thread without waiting out the time-out
    EXPECT_EQ(messaging.getState(), Messaging::STATE_DISCONNECTED);
    // An attempt broken off by the caller is not a failed port, so the flag stays clear.
    EXPECT_FALSE(messaging.allPortsFailed());
    for (int filler : fillers)
        ::close(filler);
    ::close(listener);
}

// What a hostile or broken server can do; each ends in a clean state.
TEST_F(MessagingTest, HostilePeersEndInAssemblyOrACleanClose)
{
    // One peer behaviour and its expected outcome: whether the connection survives, and how many
    // complete messages come out of the queue.
    struct Case {
        const char* name;
        std::function<void(PeerConnection&)> act;
        bool staysConnected;
        int32_t messages;
    };
    const Case cases[] = {
        {"truncated frame then close",
         [](PeerConnection& c) {
             // The header reads type 0x4E20 = 20000, length 0x10 = 16, version 0, but three
             // payload bytes follow. The unfinished frame must not be delivered.
             c.sendRaw({0x4E, 0x20, 0x00, 0x00, 0x10, 0x00, 0x00, 1, 2, 3});
             c.close();
         },
         false, 0},
        {"header announcing 16 MB then silence",
         [](PeerConnection& c) { c.sendRaw({0x4E, 0x20, 0xFF, 0xFF, 0xFF, 0x00, 0x00}); }, true, 0},
        {"frame one byte per write", [](PeerConnection& c) { c.sendFrameInPieces(20503, 7, pattern(40, 9), 1); },
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePeer hostile(settings);
        // Each case gets a peer of its own, so a connection closed by one case cannot influence
        // the next.
        ASSERT_TRUE(hostile.start("127.0.0.1", 0));
        hostile.onType(10504, [&](PeerConnection& connection, const PeerFrame&) { c.act(connection); });
        auto messaging = std::make_unique<Messaging>(80);
        installCiphers(*messaging);
        messaging->connect(String("127.0.0.1"), String(std::to_string(hostile.getPort()).c_str()));
        ASSERT_TRUE(eventually([&] { return messaging->isConnected(); }));
        ASSERT_TRUE(messaging->send(rawOf(10504, 0, {})));
        ASSERT_TRUE(hostile.waitForFrames(1));
        if (c.staysConnected) {
            // For the silent header the expected count is 0, so this drains once and returns; the
            // connection must still be up while the rest of the payload is outstanding.
            auto received = receive(*messaging, static_cast<size_t>(c.messages));
            EXPECT_EQ(received.size(), static_cast<size_t>(c.messages));
            EXPECT_TRUE(messaging->isConnected());
        } else {
            EXPECT_TRUE(eventually([&] { return !messaging->isConnected(); }));
            EXPECT_EQ(messaging->nextMessage(), nullptr);
        }
        messaging.reset(); // every thread joined, also one blocked mid-frame
    }
}

TEST_F(MessagingTest, ShutdownWhileTrafficFlowsJoinsEveryThread)
{
    peer.onType(10505, [](PeerConnection& connection, const PeerFrame& frame) {
        connection.sendFrame(20505, frame.version, frame.payload);
    });
    for (int round = 0; round < 3; ++round) {
        auto messaging = connect();
        for (int k = 0; k < 60; ++k)
            messaging->send(rawOf(10505, k, pattern(500, static_cast<uint8_t>(k))));
        // One reply is enough to know that traffic is running. The rest may still be in either
        // queue or on the wire when reset() destroys the messaging, which is the moment under
        // test. Send results are ignored for that reason.
        ASSERT_TRUE(eventually([&] { return messaging->getReceivedCount() > 0; }));
        messaging.reset();
    }
}

// The key exchange, which a setting turns on: hello, sealed login, sealed
// reply, then authenticated frames both ways.
TEST_F(MessagingTest, KeyExchangeSealsTheLoginAndSwitchesToTheAuthenticatedCipher)
{
    uint8_t serverSecret[32];
    Crypto::randomBytes(serverSecret, 32);
    peer.enableKeyExchange(serverSecret);
    LoginOkMessage ok;
    const Bytes okPayload = payloadOf(ok);
    peer.onType(LoginMessage::MESSAGE_TYPE, [&](PeerConnection& connection, const PeerFrame&) {
        connection.sendFrame(LoginOkMessage::MESSAGE_TYPE, LoginOkMessage::MESSAGE_VERSION, okPayload);
    });
    peer.onType(10506, [](PeerConnection& connection, const PeerFrame&) {
        // sendRaw() bypasses the peer's cipher. The header announces type 0x4E26 = 20006 and 0x14
        // = 20 bytes, long enough for a 16-byte tag and four bytes of data, so it is the
        // authentication that has to fail and not the length check.
        connection.sendRaw({0x4E, 0x26, 0x00, 0x00, 0x14, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                            11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    });

    Messaging messaging(80);
    installCiphers(messaging);
    auto* login = new LoginMessage();
    login->setMajorVersion(3);
    // The original login is handed to the messaging below, so an equal copy supplies the payload
    // to compare with.
    LoginMessage copy;
    copy.setMajorVersion(3);
    const Bytes loginPayload = payloadOf(copy);
    // Has to come before connect(): with a handshake set, the connection goes to
    // STATE_AWAIT_SERVER_HELLO instead of being ready for ordinary traffic.
    messaging.setHandshake(peer.getPublicKey(), login);
    messaging.connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
    ASSERT_TRUE(eventually([&] { return messaging.getState() == Messaging::STATE_AWAIT_SERVER_HELLO; }));

    ClientHelloMessage hello;
    // The test sends only the hello; the login given to setHandshake() follows from the messaging
    // itself. That is why the peer has two frames, with the login second.
    ASSERT_TRUE(messaging.send(rawOf(ClientHelloMessage::MESSAGE_TYPE, 0, payloadOf(hello))));
    ASSERT_TRUE(eventually([&] { return messaging.getState() == Messaging::STATE_HANDSHAKE_DONE; }));
    auto reply = receive(messaging, 1);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0]->getType(), LoginOkMessage::MESSAGE_TYPE);
    EXPECT_EQ(bytesOf(*reply[0]), okPayload);
    std::vector<PeerFrame> frames = peer.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].type, LoginMessage::MESSAGE_TYPE);
    EXPECT_EQ(frames[1].version, LoginMessage::MESSAGE_VERSION);
    EXPECT_EQ(frames[1].payload, loginPayload); // what the peer unsealed

    KeepAliveMessage keepAlive;
    ASSERT_TRUE(messaging.send(rawOf(KeepAliveMessage::MESSAGE_TYPE, 0, payloadOf(keepAlive))));
    ASSERT_TRUE(peer.waitForFrames(3));
    EXPECT_EQ(peer.frames()[2].wire.size(), 7u + 1u + 16u); // payload plus tag
    EXPECT_EQ(peer.frames()[2].payload, Bytes{0x01});
    auto pong = receive(messaging, 1);
    ASSERT_EQ(pong.size(), 1u);
    EXPECT_EQ(pong[0]->getType(), GamePeer::KEEP_ALIVE_REPLY);

    // Garbage where an authenticated payload belongs ends the connection.
    ASSERT_TRUE(messaging.send(rawOf(10506, 0, {})));
    EXPECT_TRUE(eventually([&] { return !messaging.isConnected(); }));
    EXPECT_EQ(messaging.nextMessage(), nullptr);
}

TEST_F(MessagingTest, KeyExchangeRefusesAReplyOrALoginThatDoesNotVerify)
{
    uint8_t serverSecret[32];
    uint8_t otherSecret[32];
    Crypto::randomBytes(serverSecret, 32);
    Crypto::randomBytes(otherSecret, 32);
    peer.enableKeyExchange(serverSecret);
    GamePeer impostor(settings); // only lends a public key that is not the server's
    impostor.enableKeyExchange(otherSecret);
    // A reply that is not a sealed box for this client.
    peer.onType(LoginMessage::MESSAGE_TYPE, [](PeerConnection& connection, const PeerFrame&) {
        connection.sendUnsealedFrame(LoginOkMessage::MESSAGE_TYPE, 1, pattern(100, 3));
    });

    for (bool rightKey : {true, false}) {
        SCOPED_TRACE(rightKey ? "reply does not verify" : "login sealed for another key");
        Messaging messaging(80);
        installCiphers(messaging);
        messaging.setHandshake(rightKey ? peer.getPublicKey() : impostor.getPublicKey(), new LoginMessage());
        messaging.connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
        ASSERT_TRUE(eventually([&] { return messaging.isConnected(); }));
        ClientHelloMessage hello;
        ASSERT_TRUE(messaging.send(rawOf(ClientHelloMessage::MESSAGE_TYPE, 0, payloadOf(hello))));
        // In both passes the exchange must end in a closed connection, with nothing handed to the
        // caller.
        EXPECT_TRUE(eventually([&] { return !messaging.isConnected(); }));
        EXPECT_EQ(messaging.nextMessage(), nullptr);
    }
}

} // namespace
