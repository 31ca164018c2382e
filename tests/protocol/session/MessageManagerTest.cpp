/*
 * Drives a logged-in or waiting session with frames from a scripted peer and checks where each one
 * ends up: a callback, a service, the turn sync, the raw callback or the log. The callbacks write
 * into one journal, so a single comparison checks both content and order. Frames are handled in
 * the order sent, so a marker sent last proves that those before it are done. Time comes from an
 * injected clock and from the dt given to update, which the tests move separately.
 */
#include <zlib.h>

#include "protocol/session/SessionTestSupport.h"
#include "protocol/wire/clan/AllianceJoinRequestOkMessage.h"
#include "protocol/wire/clan/AllianceOnlineStatusUpdatedMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"
#include "protocol/wire/matchmaking/MatchmakeFailedMessage.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/session/DisconnectedMessage.h"
#include "protocol/wire/session/GoHomeMessage.h"
#include "protocol/wire/session/OutOfSyncMessage.h"
#include "protocol/wire/session/ServerErrorMessage.h"
#include "protocol/wire/session/ShutdownStartedMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "protocol/wire/social/FriendListMessage.h"

namespace {

using session_test::SessionEvent;
using session_test::SessionFixture;
using Bytes = std::vector<uint8_t>;

// A type that the session leaves undecoded and forwards to the raw callback, so the tests can give
// it any bytes as payload.
constexpr int32_t kHomeDataType = 24101;

// Turns a message into the type, version and payload that the peer sends as a frame. Type and
// version are taken before payloadOf works on the message.
PeerOutgoing outgoingOf(QuillonMessage& message)
{
    const int32_t type = message.getMessageType();
    const int32_t version = message.getMessageVersion();
    return {type, version, PeerMessages::payloadOf(message)};
}

PeerOutgoing playersOnline(int32_t count)
{
    PlayersOnlineMessage online;
    online.setPlayersOnline(count);
    return outgoingOf(online);
}

// Every callback of the session and the seams as one journal in call order.
class MessageManagerTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // This takes the place of any event callback set by the base SetUp, so it has to fill
        // events as well as the journal: hasEvent looks there.
        Zenthar::setSessionEventCallback([this](int32_t kind, int32_t a, int32_t b) {
            events.push_back({kind, a, b});
            record("event", kind, a, b);
        });
        Zenthar::setMatchmakingDirectCallback([this](int32_t c, int32_t a, int32_t b) { record("mm", c, a, b); });
        Zenthar::setClanDirectCallback([this](int32_t c, int32_t a, int32_t b) { record("clan", c, a, b); });
        Zenthar::setPlayersOnlineCallback([this](int32_t c, int32_t a, int32_t b) { record("online", c, a, b); });
        // The callback owns the raw message and it is gone on return, so its bytes are copied for
        // later checks.
        Zenthar::setRawMessageCallback([this](std::unique_ptr<RawMessage> raw) {
            journal.push_back("raw " + std::to_string(raw->getType()) + " " + std::to_string(raw->getLength()));
            rawPayloads.push_back(transport_test::bytesOf(*raw));
        });
    }
    void record(const char* what, int32_t c, int32_t a, int32_t b)
    {
        journal.push_back(std::string(what) + " " + std::to_string(c) + " " + std::to_string(a) + " " +
                          std::to_string(b));
    }
    // Uses the newest connection, so one has to exist: a test first pumps until the login is seen
    // or done. A failed ASSERT here returns from this helper only; the test goes on.
    void send(const PeerOutgoing& out)
    {
        ASSERT_TRUE(peer.connection(peer.connectionCount() - 1)->sendFrame(out.type, out.version, out.payload));
    }
    // Sends a players-online marker and pumps until it has been handled, so
    // everything sent before it has been too.
    bool drain(int32_t marker)
    {
        // Works only after the login, since the marker is dropped before it. Each call in a test
        // needs a new number: the journal keeps old lines, and a repeated marker would be found at
        // once without waiting for anything.
        send(playersOnline(marker));
        const std::string line = "online 0 " + std::to_string(marker) + " 0";
        return pumpUntil([&] { return std::find(journal.begin(), journal.end(), line) != journal.end(); });
    }

    std::vector<std::string> journal;
    std::vector<Bytes> rawPayloads;
};

TEST_F(MessageManagerTest, BeforeLoginOnlyTheLoginRepliesAndTheKeepAliveReplyAreHandled)
{
    // The login is received but not answered, which holds the session in the state before login
    // for the frames below.
    PeerLoginReply silent;
    silent.kind = PeerLoginReply::Kind::Silent;
    script.push(silent);
    Zenthar::init(initData());
    ASSERT_TRUE(pumpUntil([&] { return script.logins().size() == 1; }));

    ServerErrorMessage error;
    error.setText(std::make_unique<String>("too early"));
    send(outgoingOf(error));
    send(playersOnline(5));
    send({GamePeer::KEEP_ALIVE_REPLY, 0, {}});
    send({kHomeDataType, 0, {9, 9}}); // not the session's: forwarded even now
    // drain cannot be used before the login, so the forwarded raw frame serves as the marker: it
    // was sent last, and the three frames before it have been handled when it shows up.
    ASSERT_TRUE(pumpUntil([&] { return !journal.empty(); }));
    EXPECT_EQ(journal, (std::vector<std::string>{"raw 24101 2"}));
    EXPECT_EQ(manager().getKeepAliveReplies(), 1);
    EXPECT_FALSE(log.contains("SERVER ERROR MSG"));

    send(LoginScript::loginOk(PeerLoginReply()));
    ASSERT_TRUE(drain(6));
    // The text is set again so that the second frame does not depend on what the first encoding
    // left in the message.
    error.setText(std::make_unique<String>("too early"));
    send(outgoingOf(error));
    ASSERT_TRUE(drain(7));
    // Marker 5 is missing although it was sent: messages that come too early are dropped, not kept
    // until the login.
    EXPECT_EQ(journal, (std::vector<std::string>{"raw 24101 2", "event 3 0 0", "online 0 6 0", "online 0 7 0"}));
    EXPECT_TRUE(log.contains("SERVER ERROR MSG: too early"));
}

TEST_F(MessageManagerTest, ControlMessagesReachTheirCallbacksAndSeams)
{
    initAndLogIn(initData());
    journal.clear();
    std::vector<PeerOutgoing> frames;
    ShutdownStartedMessage shutdown;
    shutdown.setValue(7);
    frames.push_back(outgoingOf(shutdown));
    DisconnectedMessage otherDevice;
    otherDevice.setReason(1);
    frames.push_back(outgoingOf(otherDevice));
    DisconnectedMessage unknownReason;
    unknownReason.setReason(2);
    frames.push_back(outgoingOf(unknownReason));
    OutOfSyncMessage outOfSync;
    outOfSync.setValue1(1);
    outOfSync.setValue2(2);
    outOfSync.setValue3(3);
    frames.push_back(outgoingOf(outOfSync));
    MatchmakeInfoMessage info;
    info.setEstimatedWait(30);
    info.setGameType(2);
    frames.push_back(outgoingOf(info));
    MatchmakeFailedMessage failed;
    failed.setErrorCode(4);
    frames.push_back(outgoingOf(failed));
    StopHomeLogicMessage stopHome;
    frames.push_back(outgoingOf(stopHome));
    GoHomeMessage goHome;
    goHome.setFlag(true);
    goHome.setValue(9);
    frames.push_back(outgoingOf(goHome));
    AllianceOnlineStatusUpdatedMessage clanOnline;
    clanOnline.setOnlineCount(5);
    frames.push_back(outgoingOf(clanOnline));
    AllianceJoinRequestOkMessage joinRequestOk;
    frames.push_back(outgoingOf(joinRequestOk));
    frames.push_back({kHomeDataType, 0, {1, 2, 3, 4, 5}});
    FriendListMessage friends;
    frames.push_back(outgoingOf(friends));
    AllianceStreamMessage clanStream; // its list is null
    frames.push_back(outgoingOf(clanStream));
    SectorHeartbeatMessage heartbeat;
    heartbeat.setTurn(3);
    frames.push_back(outgoingOf(heartbeat));
    AvailableServerCommandMessage serverCommand;
    auto command = std::make_unique<LogicEncodedCommand>();
    command->setType(203);
    serverCommand.setCommand(std::move(command));
    frames.push_back(outgoingOf(serverCommand));
    // Makes the turn sync turn the server command down with 2, the number expected in the last log
    // check.
    turnSync.commandResult = 2;
    for (const PeerOutgoing& frame : frames)
        send(frame);
    ASSERT_TRUE(drain(123));

    // The lines follow the order of sending. The wait of 30 with game type 2 gives "mm 0 30 2",
    // and the go-home flag with value 9 gives "mm 3 1 9". Disconnect reason 2 leaves only a log
    // line. The friend list, clan stream, heartbeat and server command are missing here because
    // they go to the service handlers and the turn sync, checked below.
    EXPECT_EQ(journal, (std::vector<std::string>{"event 4 7 0", "event 5 0 0", "event 1 3 0", "mm 0 30 2", "mm 1 4 0",
                                                 "mm 2 0 0", "mm 3 1 9", "clan 0 5 0", "clan 5 0 0", "raw 24101 5",
                                                 "online 0 123 0"}));
    EXPECT_EQ(rawPayloads.back(), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(serviceHandlers.journal,
              (std::vector<std::string>{"logged in 0 1", "service 20105", "clan stream 0"}));
    EXPECT_EQ(turnSync.journal, (std::vector<std::string>{"init", "heartbeat 3", "server command 203"}));
    EXPECT_TRUE(log.contains("DisconnectedMessage unknown reason 2"));
    EXPECT_TRUE(log.contains("ANOTHER DEVICE LOGGED IN"));
    EXPECT_TRUE(log.contains("ServerCommandSend: Realtime Rejected (2)"));
}

TEST_F(MessageManagerTest, WithoutServicesFeatureMessagesAreDroppedWithAReport)
{
    // Replaces the fixture's services with a clock and a log only, before the login, so the friend
    // list finds no handler.
    Zenthar::SessionServices services;
    services.clock = &clock;
    services.log = &log;
    Zenthar::setServices(services);
    initAndLogIn(initData());
    FriendListMessage friends;
    send(outgoingOf(friends));
    ASSERT_TRUE(drain(1));
    EXPECT_TRUE(log.contains("No service handles message type 20105"));
}

TEST_F(MessageManagerTest, BadInputAfterLoginIsDroppedWithAReportOrClosesTheConnection)
{
    initAndLogIn(initData());
    // With the raw callback gone, a type unknown to the factories has nowhere to go.
    Zenthar::setRawMessageCallback(nullptr);
    journal.clear();
    send({29999, 0, {1, 2, 3}});                              // no factory makes it, nobody takes it
    send({PlayersOnlineMessage::MESSAGE_TYPE, 0, {}});        // truncated
    send({ServerErrorMessage::MESSAGE_TYPE, 0, {0x80, 0x7F, 0xFF, 0xFF, 0xF0}}); // a text longer than the payload
    // The marker coming through shows that three refused frames in a row leave the connection
    // open.
    ASSERT_TRUE(drain(1));
    EXPECT_EQ(journal, (std::vector<std::string>{"online 0 1 0"}));
    EXPECT_TRUE(log.contains("Message ID 29999 not handled"));
    EXPECT_TRUE(log.contains("Message 20110 refused"));
    EXPECT_TRUE(log.contains("Message 24115 refused"));

    // A frame cut off by the close: the header promises more than comes.
    auto link = peer.connection(0);
    // The first two bytes are the type, 0x4EBE or 20158, and the next three the length, 0x000064
    // or 100, of which only three bytes follow. The close then has to end the session without
    // reporting the partial frame.
    ASSERT_TRUE(link->sendRaw({0x4E, 0xBE, 0x00, 0x00, 0x64, 0x00, 0x00, 1, 2, 3}));
    link->close();
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == Zenthar::ServerConnection::STATE_CLOSED; }));
    EXPECT_EQ(journal, (std::vector<std::string>{"online 0 1 0", "event 2 3 0"}));
}

TEST_F(MessageManagerTest, KeepAliveGoesAfterFiveSecondsOfDtAndTheRoundTripUsesTheMonotonicClock)
{
    initAndLogIn(initData());
    EXPECT_EQ(manager().getKeepAliveAge(), 0); // none sent yet
    clock.now = 5000;
    // The dt adds up to 4.9 s, just short of the five, and the next 0.2 s makes 5.1 s and sends.
    // The clock stands at 5000 all the while, so the reply handled at 5125 gives a round trip of
    // 125 ms.
    Zenthar::update(3, 4.9f);
    EXPECT_EQ(manager().getKeepAlivesSent(), 0);
    Zenthar::update(3, 0.2f);
    EXPECT_EQ(manager().getKeepAlivesSent(), 1);
    clock.now = 5125;
    ASSERT_TRUE(pumpUntil([&] { return hasEvent({0, 125, 0}); }));
    EXPECT_FLOAT_EQ(manager().getRoundTripTime(), 0.125f);
    clock.now = 5200;
    // 75 is 5200 less 5125: once answered, the age counts from the reply and not from the sending
    // at 5000, which would give 200.
    EXPECT_EQ(manager().getKeepAliveAge(), 75);

    // After a reset the next keep-alive is due 2 seconds later.
    manager().resetKeepAlive();
    EXPECT_EQ(manager().getRoundTripTime(), 0.0f);
    // 1.9 s is short of the two seconds and 2.1 s is past them.
    Zenthar::update(3, 1.9f);
    EXPECT_EQ(manager().getKeepAlivesSent(), 1);
    Zenthar::update(3, 0.2f);
    EXPECT_EQ(manager().getKeepAlivesSent(), 2);
}

// Frames that come slowly (a loaded machine; their dt capped) still send a
// keep-alive every five seconds of the clock: the lag monitor drops a
// session whose keep-alive is forty seconds of the clock old.
TEST_F(MessageManagerTest, SlowFramesStillSendAKeepAliveEveryFiveSecondsOfTheClock)
{
    initAndLogIn(initData());
    const int64_t start = clock.now;
    for (int frame = 1; frame <= 3; ++frame) {
        // Three frames add only 0.05 s of dt, far from five seconds, while the clock reaches 5200
        // ms at the second and 7800 ms at the third. The one keep-alive is therefore due by the
        // clock.
        clock.now = start + frame * 2600;  // a frame every 2.6 s, each counting 1/60 s
        Zenthar::update(3, 1.0f / 60.0f);
    }
    EXPECT_EQ(manager().getKeepAlivesSent(), 1);
    ASSERT_TRUE(pumpUntil([&] { return manager().getKeepAliveReplies() == 1; }));
    // Two more frames bring the clock to 13000 ms past the start, beyond a second span of five
    // seconds but not a third.
    for (int frame = 1; frame <= 2; ++frame) {
        clock.now += 2600;
        Zenthar::update(3, 1.0f / 60.0f);
    }
    EXPECT_EQ(manager().getKeepAlivesSent(), 2);
    EXPECT_LT(manager().getKeepAliveAge(), 6000);
}

TEST_F(MessageManagerTest, AReplyWhileTwoKeepAlivesAreOutReportsNothing)
{
    // Set before the login, so that no keep-alive is answered by the peer itself.
    peer.onType(GamePeer::KEEP_ALIVE, {}); // the test answers by hand
    initAndLogIn(initData());
    manager().sendKeepAlive();
    manager().sendKeepAlive();
    ASSERT_EQ(manager().getKeepAlivesSent(), 2);
    clock.now += 40;
    send({GamePeer::KEEP_ALIVE_REPLY, 0, {}});
    // Waiting for the counter first makes the next check meaningful: the reply has been handled,
    // and still no round trip was reported.
    ASSERT_TRUE(pumpUntil([&] { return manager().getKeepAliveReplies() == 1; }));
    EXPECT_FALSE(std::any_of(events.begin(), events.end(), [](const SessionEvent& e) { return e.kind == 0; }));
    // With the second reply none is left open, and the 40 ms that the clock was moved is reported.
    send({GamePeer::KEEP_ALIVE_REPLY, 0, {}});
    ASSERT_TRUE(pumpUntil([&] { return hasEvent({0, 40, 0}); }));
}

// Builds the compressed form of a state: its plain size in four bytes, lowest first, then the zlib
// stream. A state of 300 bytes, 0x012C, starts with 2C 01 00 00.
Bytes compressedState(const Bytes& state)
{
    uLongf length = compressBound(state.size());
    Bytes packed(4 + length);
    const uint32_t size = static_cast<uint32_t>(state.size());
    for (int k = 0; k < 4; ++k)
        packed[static_cast<size_t>(k)] = static_cast<uint8_t>(size >> (8 * k));
    // length goes in as the room available, the worst case from compressBound, and comes out as
    // the size really used, to which the buffer is then cut.
    compress(packed.data() + 4, &length, state.data(), state.size());
    packed.resize(4 + length);
    return packed;
}

TEST_F(MessageManagerTest, SectorStatesAreHeldWhileDelayedAndInflatedWhenCompressed)
{
    initAndLogIn(initData());
    manager().setSectorStateDelay(1.0f);
    // The first byte tells the form: 0 for a plain state, 1 for a compressed one. It is not part
    // of the state, so 9, 8, 7 is what must arrive.
    send({21903, 0, {0, 9, 8, 7}});
    ASSERT_TRUE(drain(1));
    EXPECT_TRUE(manager().hasHeldSectorState());
    EXPECT_EQ(journal.back(), "online 0 1 0");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "mm 4 0 0"), journal.end());
    Zenthar::update(2, 0.5f);
    EXPECT_TRUE(turnSync.sectorStates.empty());
    // 0.5 and 0.6 make 1.1 s, past the delay of 1.0 s, so the state is handed over here and "mm 5
    // 0 0" follows the earlier "mm 4 0 0".
    Zenthar::update(2, 0.6f);
    EXPECT_FALSE(manager().hasHeldSectorState());
    ASSERT_EQ(turnSync.sectorStates.size(), 1u);
    EXPECT_EQ(turnSync.sectorStates[0], (Bytes{9, 8, 7}));
    EXPECT_EQ(journal.back(), "mm 5 0 0");
    EXPECT_EQ(manager().getRealtimeMode(), Zenthar::MessageManager::REALTIME_BATTLE);

    Bytes packed{1};
    const Bytes state(300, 0x5A);
    const Bytes inner = compressedState(state);
    packed.insert(packed.end(), inner.begin(), inner.end());
    send({21903, 0, packed});
    Bytes corrupt = packed;
    // Index 8 lies behind the form byte, the four size bytes and the two-byte zlib header, so the
    // compressed data itself is damaged while the size stays right. Dropping three bytes also cuts
    // into the checksum at the end.
    corrupt[8] ^= 0xFF;
    corrupt.resize(corrupt.size() - 3);
    send({21903, 0, corrupt});
    ASSERT_TRUE(drain(2));
    // Two and not three: the damaged state leaves a log line and never reaches the turn sync.
    ASSERT_EQ(turnSync.sectorStates.size(), 2u);
    EXPECT_EQ(turnSync.sectorStates[1], state);
    EXPECT_TRUE(log.contains("Error uncompressing full update"));
}

} // namespace
