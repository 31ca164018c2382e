#include "protocol/session/SessionTestSupport.h"
#include "protocol/session/ReconnectBackoff.h"
#include "protocol/transport/Messaging.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "support/HostileServer.h"

namespace {

using hostile_test::HostileServer;
using session_test::SessionEvent;
using session_test::SessionFixture;
using Zenthar::ReconnectBackoff;
using Zenthar::ReconnectPolicy;
using Zenthar::ServerConnection;

TEST(ReconnectBackoffTest, FirstRetryAtOnceThenDoublingToTheCapWithJitterOnlyShortening)
{
    const ReconnectPolicy policy; // 0.5 s doubling to 30 s, 25 % jitter
    const std::pair<int32_t, int32_t> rows[] = {{1, 0},     {2, 500},    {3, 1000},   {4, 2000},
                                                {7, 16000}, {8, 30000}, {40, 30000}};
    for (const auto& row : rows)
        EXPECT_EQ(ReconnectBackoff::baseDelayMilliseconds(policy, row.first), row.second) << row.first;

    ReconnectBackoff backoff(policy, 7);
    std::vector<int32_t> waits;
    for (int32_t failure = 1; failure <= policy.maxAttempts; ++failure) {
        ASSERT_TRUE(backoff.recordFailure());
        const int32_t base = ReconnectBackoff::baseDelayMilliseconds(policy, failure);
        const int32_t wait = backoff.nextDelayMilliseconds();
        EXPECT_LE(wait, base);
        EXPECT_GE(wait, base - base / 4);
        waits.push_back(wait - base);
    }
    // Jitter moves the waits: not every one sits on its base.
    EXPECT_NE(std::count(waits.begin(), waits.end(), 0), static_cast<std::ptrdiff_t>(waits.size()));
    // One failure more than allowed gives up and starts the count again.
    EXPECT_FALSE(backoff.recordFailure());
    EXPECT_EQ(backoff.getFailures(), 0);
}

class ConnectionFaultTest : public SessionFixture {
protected:
    ZentharInitData faultyInitData(const std::string& port)
    {
        ZentharInitData data = initData();
        data.overridePorts = {String(port.c_str())};
        data.reconnect.firstDelayMilliseconds = 500;
        data.reconnect.maxDelayMilliseconds = 2000;
        data.reconnect.maxAttempts = 4;
        data.reconnect.jitterPercent = 0;
        data.frameStallMilliseconds = 150;
        return data;
    }
};

// A server that ends every attempt before the login is answered: each
// failure is reported as a lost connection and retried on the back-off
// schedule (read off the injected clock), and after the allowed attempts
// the connection stays closed; no thread is left behind.
TEST_F(ConnectionFaultTest, AServerThatEndsEveryAttemptIsRetriedOnTheScheduleThenReported)
{
    struct Row {
        const char* name;
        HostileServer::Act act;
        const char* reason;
    };
    std::vector<uint8_t> frameStart(7 + 10, 0x5A);
    Messaging::writeHeader(20104, 1, frameStart.data(), 100); // announces 100, sends 10
    const Row rows[] = {
        {"accept and close", HostileServer::Act::CloseAtOnce, "closed by the server"},
        {"stall mid-frame", HostileServer::Act::StallMidFrame, "frame stalled"},
    };
    const int32_t threadsBefore = hostile_test::threadCount();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostileServer server(row.act, frameStart);
        ASSERT_TRUE(server.start());
        events.clear();
        log.lines.clear();
        Zenthar::init(faultyInitData(server.port()));
        const int64_t expectedWaits[] = {0, 500, 1000, 2000};
        for (int32_t failure = 1; failure <= 4; ++failure) {
            ASSERT_TRUE(pumpUntil([&] {
                return connection().getFailedAttempts() == failure &&
                       connectionState() == ServerConnection::STATE_RECONNECT;
            })) << failure;
            EXPECT_EQ(connection().getReconnectAt() - clock.now, expectedWaits[failure - 1]) << failure;
            EXPECT_EQ(countEvents({2, 3, 0}), failure);
            // Not a moment early.
            if (expectedWaits[failure - 1] > 0) {
                clock.now = connection().getReconnectAt() - 1;
                Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.0f);
                EXPECT_EQ(connectionState(), ServerConnection::STATE_RECONNECT);
            }
            clock.now = connection().getReconnectAt();
        }
        ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_CLOSED; }));
        EXPECT_EQ(server.accepted(), 5);
        EXPECT_TRUE(log.contains(row.reason));
        EXPECT_TRUE(log.contains("giving up after 5 attempts"));
        EXPECT_FALSE(hasEvent({2, 4, 0}));
        Zenthar::stop(Zenthar::STOP_FULL);
    }
    EXPECT_TRUE(transport_test::eventually([&] { return hostile_test::threadCount() <= threadsBefore; }));
}

std::vector<uint8_t> loginReplyPrefix(const std::vector<uint8_t>& bytes, size_t keep)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
}

// Login replies as a broken or hostile server sends them: what does not
// decode, or names an account no server gives out, ends the login at once
// (a lost connection and a retry, no 30 s wait); an older server's shorter
// reply still logs in.
TEST_F(ConnectionFaultTest, UndecodableOrImpossibleLoginRepliesEndTheLoginAtOnce)
{
    const PeerOutgoing good = LoginScript::loginOk(PeerLoginReply());
    const std::vector<uint8_t>& full = good.payload;
    // The reply's tail, last field first: IP text, content URL, country,
    // field 20 (null), field 19 (null), Google id.
    const size_t ip = 4 + 9;
    const size_t url = 4 + PeerLoginReply().contentUrl.size();
    const size_t country = 4 + 2;
    const size_t field20 = 4;
    const size_t field19 = 4;
    const size_t google = 4 + 2;
    PeerLoginReply negative;
    negative.idHigh = -1;
    negative.idLow = -1;
    std::vector<uint8_t> garbled = loginReplyPrefix(full, 9);
    for (uint8_t b : std::initializer_list<uint8_t>{0x7F, 0xFF, 0xFF, 0xFF, 'x'})
        garbled.push_back(b);
    struct Row {
        const char* name;
        std::vector<uint8_t> payload;
        bool logsIn;
    };
    const Row rows[] = {
        {"garbled string length", garbled, false},
        {"truncated", loginReplyPrefix(full, full.size() / 2), false},
        {"all 0xFF", std::vector<uint8_t>(64, 0xFF), false},
        {"ends after field 20", loginReplyPrefix(full, full.size() - (ip + url + country)), false},
        {"ends after field 21", loginReplyPrefix(full, full.size() - (ip + url)), false},
        {"account -1/-1", LoginScript::loginOk(negative).payload, false},
        {"ends after field 17", loginReplyPrefix(full, full.size() - (ip + url + country + field20 + field19 + google)), true},
        {"ends after field 19", loginReplyPrefix(full, full.size() - (ip + url + country + field20)), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> payload = row.payload;
        peer.onType(10101, [payload](PeerConnection& link, const PeerFrame&) {
            link.sendFrame(LoginOkMessage::MESSAGE_TYPE, LoginOkMessage::MESSAGE_VERSION, payload);
        });
        events.clear();
        ZentharInitData data = initData();
        data.reconnect.jitterPercent = 0;
        Zenthar::init(data);
        ASSERT_TRUE(pumpUntil([&] {
            return connectionState() == ServerConnection::STATE_LOGGED_IN || connection().getFailedAttempts() > 0;
        }));
        if (row.logsIn) {
            EXPECT_TRUE(hasEvent({3, 0, 0}));
            EXPECT_EQ(connection().getFailedAttempts(), 0);
        } else {
            EXPECT_EQ(connection().getFailedAttempts(), 1);
            EXPECT_EQ(events, (std::vector<SessionEvent>{{2, 3, 0}}));
            EXPECT_FALSE(keyStore.has(String("Pass_PROD")));
            EXPECT_EQ(manager().getKeepAlivesSent(), 0);
        }
        Zenthar::stop(Zenthar::STOP_FULL);
        keyStore = Zenthar::MemoryKeyStore();
    }
}

// Refusals that ask for a fresh login, repeated, back off instead of
// reconnecting at once each time, and end with the game told.
TEST_F(ConnectionFaultTest, RepeatedRefusalsAndRedirectsBackOffThenReport)
{
    for (const int32_t code : {1, 2, 9}) {
        SCOPED_TRACE(code);
        PeerLoginReply refusal;
        refusal.kind = PeerLoginReply::Kind::Failed;
        refusal.errorCode = code;
        refusal.redirectHost = "integration.example.invalid";
        script.setDefault(refusal);
        events.clear();
        const size_t loginsBefore = script.logins().size();
        ZentharInitData data = initData();
        data.reconnect.maxAttempts = 3;
        data.reconnect.jitterPercent = 0;
        Zenthar::init(data);
        const int64_t expectedWaits[] = {0, 500, 1000};
        for (int32_t failure = 1; failure <= 3; ++failure) {
            ASSERT_TRUE(pumpUntil([&] { return connection().getFailedAttempts() == failure; })) << failure;
            EXPECT_EQ(connection().getReconnectAt() - clock.now, expectedWaits[failure - 1]);
            // Held back while the clock stands still (a redirect with no
            // wait has already reconnected).
            if (expectedWaits[failure - 1] > 0) {
                for (int k = 0; k < 5; ++k)
                    Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.0f);
                EXPECT_EQ(script.logins().size(), loginsBefore + static_cast<size_t>(failure));
            }
            clock.now = connection().getReconnectAt();
        }
        ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_CLOSED; }));
        EXPECT_EQ(script.logins().size(), loginsBefore + 4);
        EXPECT_EQ(events.front(), (SessionEvent{2, 3, 0}));
        EXPECT_TRUE(log.contains("giving up after 4 attempts"));
        Zenthar::stop(Zenthar::STOP_FULL);
    }
}

// A server that stops reading: the frames pile up behind a write that no
// longer moves until the send queue is full, and then the connection closes
// with that reason (a full queue behind a moving write only drops).
TEST(ConnectionNeverReadTest, AFullSendQueueBehindAStuckWriteClosesTheConnectionWithItsReason)
{
    HostileServer server(HostileServer::Act::NeverRead);
    ASSERT_TRUE(server.start());
    Messaging messaging(8);
    messaging.connect(String("127.0.0.1"), String(server.port().c_str()));
    ASSERT_TRUE(transport_test::eventually([&] { return messaging.isConnected(); }));
    const std::vector<uint8_t> big(256 * 1024, 0x42);
    int32_t refused = 0;
    for (int k = 0; k < 2000 && messaging.isConnected(); ++k) {
        if (!messaging.send(transport_test::rawOf(10108, 0, big))) {
            ++refused;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(messaging.isConnected());
    EXPECT_TRUE(messaging.connectionLost());
    EXPECT_EQ(messaging.getCloseReason(), Messaging::CloseReason::SendQueueFull);
}

} // namespace
