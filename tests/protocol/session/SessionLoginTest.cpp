/*
 * Plays logins against a local peer whose replies are scripted, and checks what the connection
 * does with each outcome. A test queues replies before the login they answer, starts the session,
 * and pumps updates until the connection reaches the expected state; it then compares the login
 * the peer decoded, the key store, the events or the log. The key store links one login to the
 * next, because an accepted account is written there and sent again later. Tests that start
 * several sessions stop fully in between.
 */
#include "protocol/session/SessionTestSupport.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"

namespace {

using session_test::SessionEvent;
using session_test::SessionFixture;
using Zenthar::ServerConnection;

class SessionLoginTest : public SessionFixture {};

TEST_F(SessionLoginTest, FirstLoginHasNoAccountAndItsReplyIsStoredButNeverOverwritten)
{
    // An empty address must be sent as absent, which hasMacAddress checks below.
    identity.values().wifiMacAddress = "";
    identity.values().deviceModel = "bench";
    PeerLoginReply reply;
    reply.idHigh = 3;
    reply.idLow = 44;
    reply.passToken = "secret-pass";
    reply.valueA = 5;
    reply.valueB = 6;
    script.push(reply);
    initAndLogIn(initData());

    ASSERT_TRUE(script.waitForLogins(1));
    const PeerLogin first = script.logins()[0];
    ASSERT_TRUE(first.decoded);
    EXPECT_EQ(first.idHigh, 0);
    EXPECT_EQ(first.idLow, 0);
    EXPECT_FALSE(first.hasPassToken);
    EXPECT_EQ(first.majorVersion, 2);
    EXPECT_EQ(first.contentVersion, 33);
    EXPECT_EQ(first.buildVersion, 11);
    EXPECT_EQ(first.contentHash, "hash");
    EXPECT_FALSE(first.hasMacAddress);
    EXPECT_EQ(first.deviceModel, "bench");

    EXPECT_TRUE(hasEvent({3, 5, 6}));
    EXPECT_EQ(keyStore.get(String("Pass_PROD")), String("secret-pass"));
    EXPECT_EQ(keyStore.get(String("High_PROD")), String("3"));
    EXPECT_EQ(keyStore.get(String("Low_PROD")), String("44"));
    EXPECT_EQ(manager().getAccountId().lowerInt, 44);
    EXPECT_STREQ(manager().getAccountIdText().c_str(), "3-44");
    EXPECT_EQ(serviceHandlers.journal, (std::vector<std::string>{"logged in 3 44"}));
    ASSERT_EQ(loginDataKinds, (std::vector<int32_t>{0}));
    EXPECT_STREQ(lastLoginData.loginCountry.c_str(), "FI");
    EXPECT_EQ(lastLoginData.sessionCount, 3);
    ASSERT_TRUE(lastLoginData.contentUrl.has_value());
    EXPECT_STREQ(connection().getLoginCountry().c_str(), "FI");
    // The pass token is a credential and must not be written to the log.
    EXPECT_FALSE(log.contains("secret-pass"));

    // The next login sends the stored account; another id in its reply changes nothing stored.
    PeerLoginReply other = reply;
    other.idLow = 99;
    other.passToken = "other";
    script.push(other);
    connection().requestReconnect();
    // The login count alone is not enough: the peer has counted the login before its reply has
    // been handled here, so the state is awaited as well.
    ASSERT_TRUE(pumpUntil([&] { return script.logins().size() == 2 && connectionState() == 6; }));
    const PeerLogin second = script.logins()[1];
    EXPECT_EQ(second.connection, 1);
    EXPECT_EQ(second.idHigh, 3);
    EXPECT_EQ(second.idLow, 44);
    EXPECT_EQ(second.passToken, "secret-pass");
    EXPECT_EQ(keyStore.get(String("Low_PROD")), String("44"));
    EXPECT_EQ(keyStore.get(String("Pass_PROD")), String("secret-pass"));
}

TEST_F(SessionLoginTest, StoredAccountsAreLoadedPerSlotOrForgotten)
{
    keyStore.store(String("Pass_STAGE27"), String("stage-pass"));
    keyStore.store(String("High_STAGE27"), String("8"));
    keyStore.store(String("Low_STAGE27"), String("9"));
    keyStore.store(String("High_DEV"), String("1")); // no pass item: not present
    Zenthar::init(initData(Zenthar::ENVIRONMENT_STAGE));
    EXPECT_TRUE(connection().getAccountSlot(0).present);
    EXPECT_EQ(connection().getAccountSlot(0).idLow, 9);
    EXPECT_FALSE(connection().getAccountSlot(4).present);
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
    EXPECT_EQ(script.logins()[0].idHigh, 8);
    EXPECT_EQ(script.logins()[0].passToken, "stage-pass");
    Zenthar::stop(Zenthar::STOP_FULL);

    // Forgetting has to remove the items from the store too, not just leave the slot empty, or the
    // next ordinary start would load them again.
    ZentharInitData forget = initData(Zenthar::ENVIRONMENT_STAGE);
    forget.forgetStoredAccounts = true;
    Zenthar::init(forget);
    EXPECT_FALSE(connection().getAccountSlot(0).present);
    EXPECT_FALSE(keyStore.has(String("Pass_STAGE27")));
    EXPECT_FALSE(keyStore.has(String("Low_STAGE27")));
}

// A record the process was killed in the middle of writing: whichever
// items made it, the slot is empty, the login asks for a new account, and
// the reply is stored whole over the remains.
TEST_F(SessionLoginTest, AnAccountRecordCutShortIsNoAccount)
{
    // Each row lists the items that survived. None holds all three, and the surviving numbers are
    // valid ones, so the missing items are the sole reason to reject the record.
    const std::vector<std::vector<const char*>> cuts = {
        {"Pass_PROD"}, {"Pass_PROD", "High_PROD"}, {"Pass_PROD", "Low_PROD"}, {"High_PROD"}, {"High_PROD", "Low_PROD"}};
    size_t login = 0;
    for (const std::vector<const char*>& items : cuts) {
        for (const char* key : {"Pass_PROD", "High_PROD", "Low_PROD"})
            keyStore.remove(String(key));
        for (const char* key : items)
            keyStore.store(String(key), String(std::string(key) == "Pass_PROD" ? "old-pass" : "7"));
        PeerLoginReply reply;
        reply.idHigh = 0;
        reply.idLow = 12;
        reply.passToken = "new-pass";
        script.push(reply);
        Zenthar::init(initData());
        EXPECT_FALSE(connection().getAccountSlot(0).present) << items.size();
        ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
        // The script keeps its login list across sessions, so login counts the passes and picks
        // this pass's entry.
        ASSERT_EQ(script.logins().size(), login + 1);
        EXPECT_EQ(script.logins()[login].idLow, 0);
        EXPECT_FALSE(script.logins()[login].hasPassToken);
        ++login;
        EXPECT_EQ(keyStore.get(String("Pass_PROD")), String("new-pass"));
        // The leftover high part was 7 in some rows; the reply's 0 has to replace it, or the new
        // low part would be paired with an old high one.
        EXPECT_EQ(keyStore.get(String("High_PROD")), String("0"));
        EXPECT_EQ(keyStore.get(String("Low_PROD")), String("12"));
        Zenthar::stop(Zenthar::STOP_FULL);
    }
}

// Every refusal code against the peer: the connection state it leaves, what
// the game is told, and for 1 and 2 the erased slot and the fresh login.
TEST_F(SessionLoginTest, EveryLoginRefusalCode)
{
    struct Row {
        int32_t code;
        int32_t state;
        int32_t event; // value of the (2, value) event, -1 for none
        int32_t loginDataKind;
    };
    // Codes 1 and 2 end logged in, state 6, because the erased slot leads to a second login that
    // succeeds. 0 and 42 both report 13, the value for codes without one of their own. Codes 7 and
    // 8 also hand over login data of kind 1.
    const Row rows[] = {
        {1, 6, -1, 0}, {2, 6, -1, 0}, {7, 3, 6, 1}, {8, 3, 5, 1}, {10, 3, 8, -1}, {11, 3, 9, -1}, {12, 3, 14, -1},
        {13, 3, 10, -1}, {16, 3, 7, -1}, {17, 3, 11, -1}, {18, 3, 12, -1}, {0, 3, 13, -1}, {42, 3, 13, -1},
    };
    int32_t loginsSoFar = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        keyStore.store(String("Pass_PROD"), String("old-pass"));
        keyStore.store(String("High_PROD"), String("5"));
        keyStore.store(String("Low_PROD"), String("6"));
        events.clear();
        loginDataKinds.clear();
        PeerLoginReply refusal;
        refusal.kind = PeerLoginReply::Kind::Failed;
        refusal.errorCode = row.code;
        refusal.failedContentUrl = "http://new-content.invalid";
        refusal.updateText = "please update";
        // One reply is queued per row, so the second login after code 1 or 2 gets the script's
        // default, which accepts it with a new account.
        script.push(refusal);
        Zenthar::init(initData());
        ASSERT_TRUE(pumpUntil([&] { return connectionState() == row.state; }));
        ASSERT_TRUE(script.waitForLogins(static_cast<size_t>(loginsSoFar + 1)));
        EXPECT_EQ(script.logins()[static_cast<size_t>(loginsSoFar)].idLow, 6);
        ++loginsSoFar;
        if (row.code == 1 || row.code == 2) {
            // The slot was erased and the next login went out without an account.
            ++loginsSoFar;
            // In the first row the refused login has index 0 and the fresh one index 1; the count
            // is then 2, which is where the second row starts.
            const PeerLogin again = script.logins()[static_cast<size_t>(loginsSoFar - 1)];
            EXPECT_EQ(again.idLow, 0);
            EXPECT_FALSE(again.hasPassToken);
            EXPECT_EQ(keyStore.get(String("Pass_PROD")), String("peer-token")); // the new account
        }
        if (row.event >= 0) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back(), (SessionEvent{2, row.event, 0}));
        }
        if (row.loginDataKind == 1) {
            EXPECT_EQ(loginDataKinds, (std::vector<int32_t>{1}));
            EXPECT_EQ(lastRefusal.errorCode, row.code);
            EXPECT_STREQ(lastRefusal.text.c_str(), row.code == 7 ? "http://new-content.invalid" : "please update");
        }
        EXPECT_TRUE(log.contains("Login failed (error code = " + std::to_string(row.code) + ")"));
        Zenthar::stop(Zenthar::STOP_FULL);
        keyStore = Zenthar::MemoryKeyStore();
    }
}

TEST_F(SessionLoginTest, RedirectReconnectsThroughTheOverrideWithTheHostsSlot)
{
    PeerLoginReply redirect;
    redirect.kind = PeerLoginReply::Kind::Failed;
    redirect.errorCode = 9;
    redirect.redirectHost = "integration-ext-2.example.invalid";
    script.push(redirect);
    Zenthar::init(initData());
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
    EXPECT_EQ(peer.connectionCount(), 2);
    // Slot 6 comes from the redirect host, though the session was started for PROD. Its store
    // suffix is INTEGRATION_EXT_3 while the host says ext-2, so the digit in the host is not the
    // one in the key.
    EXPECT_EQ(connection().getAccountSlotIndex(), 6);
    EXPECT_STREQ(connection().getHost().c_str(), "integration-ext-2.example.invalid");
    EXPECT_TRUE(keyStore.has(String("Pass_INTEGRATION_EXT_3")));
    // The login is the sole event: a followed redirect is not reported to the game as a refusal.
    EXPECT_TRUE(events == (std::vector<SessionEvent>{{3, 0, 0}}));
}

TEST_F(SessionLoginTest, RedirectToAnythingButAPlainHostNameCountsAsRefused)
{
    // Empty, a space, a slash, a leading dash, 200 characters and a line break each break the host
    // rule in a different way, so each needs its own row.
    const std::string hosts[] = {"", "evil host", "a/b", "-lead", std::string(200, 'a'), "x\nHost: y"};
    for (const std::string& host : hosts) {
        PeerLoginReply redirect;
        redirect.kind = PeerLoginReply::Kind::Failed;
        redirect.errorCode = 9;
        redirect.redirectHost = host;
        script.push(redirect);
        events.clear();
        Zenthar::init(initData());
        ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGIN_REFUSED; })) << host;
        EXPECT_EQ(events, (std::vector<SessionEvent>{{2, 13, 0}}));
        Zenthar::stop(Zenthar::STOP_FULL);
    }
    // One connection per host, six in all, shows that none of the bad redirects was followed.
    EXPECT_EQ(peer.connectionCount(), static_cast<int32_t>(std::size(hosts)));
}

TEST_F(SessionLoginTest, RedirectHostPrefixesChooseTheSlotInOrder)
{
    // Longer prefixes have to be tried first: integration-ext-3 also starts with integration-ext
    // and with integration. An unlisted integration-ext-4 falls back to slot 5. Stage with a
    // capital gets 4, like the prod host, so case matters, and stager gets 0, so no dot is
    // required after the prefix.
    const std::pair<const char*, int32_t> rows[] = {
        {"stage.example", 0},          {"content-stage.example", 3}, {"integration-ext-3.x", 7},
        {"integration-ext-2.x", 6},    {"integration-ext.x", 5},     {"integration.x", 2},
        {"integration-ext-4.x", 5},    {"prod.example", 4},          {"Stage.example", 4},
        {"stager", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ServerConnection::getSlotForHost(String(row.first)), row.second) << row.first;
}

TEST_F(SessionLoginTest, NoReplyReportsOnceWhenThirtySecondsPassAndALateReplyStillCounts)
{
    PeerLoginReply silent;
    silent.kind = PeerLoginReply::Kind::Silent;
    script.push(silent);
    Zenthar::init(initData());
    ASSERT_TRUE(pumpUntil([&] { return script.logins().size() == 1; }));
    EXPECT_EQ(connectionState(), ServerConnection::STATE_LOGIN_SENT);
    // Pumping runs with dt 0, so these calls are what moves the timer: 29.9 is still below 30, and
    // 0.2 more makes 30.1.
    Zenthar::update(3, 29.9f);
    EXPECT_EQ(countEvents({2, 4, 0}), 0);
    Zenthar::update(3, 0.2f);
    EXPECT_EQ(countEvents({2, 4, 0}), 1);
    Zenthar::update(3, 0.9f);
    Zenthar::update(3, 10.0f);
    EXPECT_EQ(countEvents({2, 4, 0}), 1);
    EXPECT_EQ(manager().getKeepAlivesSent(), 0); // none before the reply
    EXPECT_TRUE(log.contains("Server didn't reply to to the LoginMessage in 30 seconds!"));

    // Sent by hand, since the scripted reply for this login was silence. The connection is still
    // open after the timeout, so the login can complete.
    const PeerOutgoing ok = LoginScript::loginOk(PeerLoginReply());
    peer.connection(0)->sendFrame(ok.type, ok.version, ok.payload);
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
    EXPECT_TRUE(hasEvent({3, 0, 0}));
}

TEST_F(SessionLoginTest, PeerCloseGivesState7AndAnEventEveryUpdateUntilAReconnectLogsInAgain)
{
    initAndLogIn(initData());
    peer.connection(0)->close();
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_CLOSED; }));
    // The closed state sends its event in each update: one from the update that found the close,
    // then two from the calls below.
    EXPECT_EQ(countEvents({2, 3, 0}), 1);
    Zenthar::update(3, 0.0f);
    Zenthar::update(3, 0.0f);
    EXPECT_EQ(countEvents({2, 3, 0}), 3);

    connection().requestReconnect();
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
    EXPECT_EQ(peer.connectionCount(), 2);
    EXPECT_EQ(script.logins()[1].idLow, 1);
}

TEST_F(SessionLoginTest, EveryPortRefusedGivesEvent2WithCode2)
{
    ZentharInitData data = initData();
    // Two refused ports, so the connection has to run through the list before it gives up; the
    // first event is then the connect failure, code 2, and not code 3 for a close.
    data.overridePorts = {String(transport_test::refusedPort().c_str()), String(transport_test::refusedPort().c_str())};
    Zenthar::init(data);
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_CLOSED; }));
    EXPECT_EQ(events.front(), (SessionEvent{2, 2, 0}));
}

TEST_F(SessionLoginTest, LocalEnvironmentHandsOverOneReceivedMessagePerDelay)
{
    PeerLoginReply reply;
    for (int32_t count : {10, 20}) {
        PlayersOnlineMessage online;
        online.setPlayersOnline(count);
        reply.then.push_back({PlayersOnlineMessage::MESSAGE_TYPE, 0, PeerMessages::payloadOf(online)});
    }
    script.push(reply);
    std::vector<int32_t> online;
    Zenthar::setPlayersOnlineCallback([&](int32_t, int32_t count, int32_t) { online.push_back(count); });
    ZentharInitData data = initData(Zenthar::ENVIRONMENT_DEV);
    data.incomingDelay = 1.0f;
    Zenthar::init(data);
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
    // Wait (dt 0, so no delay runs down) until both notices have arrived.
    size_t expectedBytes = LoginScript::loginOk(PeerLoginReply()).payload.size();
    for (const PeerOutgoing& out : reply.then)
        expectedBytes += out.payload.size();
    ASSERT_TRUE(pumpUntil([&] { return connection().getReceivedBytesTotal() == static_cast<int32_t>(expectedBytes); }));
    EXPECT_TRUE(online.empty());
    // 0.5 is short of the one second delay; 0.5 + 0.6 = 1.1 releases the first notice. The second
    // has to wait out a delay of its own, so 0.5 later the list is unchanged and 0.6 after that it
    // arrives.
    Zenthar::update(3, 0.5f);
    EXPECT_TRUE(online.empty());
    Zenthar::update(3, 0.6f);
    EXPECT_EQ(online, (std::vector<int32_t>{10}));
    Zenthar::update(3, 0.5f);
    EXPECT_EQ(online, (std::vector<int32_t>{10}));
    Zenthar::update(3, 0.6f);
    EXPECT_EQ(online, (std::vector<int32_t>{10, 20}));
}

// Without a delay every waiting message is handled in the same update:
// one a frame queued keep-alive replies behind a burst on slow frames.
TEST_F(SessionLoginTest, LocalEnvironmentWithoutADelayHandsOverEveryWaitingMessageAtOnce)
{
    PeerLoginReply reply;
    for (int32_t count : {10, 20, 30}) {
        PlayersOnlineMessage online;
        online.setPlayersOnline(count);
        reply.then.push_back({PlayersOnlineMessage::MESSAGE_TYPE, 0, PeerMessages::payloadOf(online)});
    }
    script.push(reply);
    std::vector<int32_t> online;
    Zenthar::setPlayersOnlineCallback([&](int32_t, int32_t count, int32_t) { online.push_back(count); });
    Zenthar::init(initData(Zenthar::ENVIRONMENT_DEV));
    ASSERT_TRUE(pumpUntil([&] { return connectionState() == ServerConnection::STATE_LOGGED_IN; }));
    size_t expectedBytes = LoginScript::loginOk(PeerLoginReply()).payload.size();
    for (const PeerOutgoing& out : reply.then)
        expectedBytes += out.payload.size();
    // Waiting for the exact byte total makes sure all three notices are here before the last
    // update, so a slow socket cannot split the burst.
    ASSERT_TRUE(pumpUntil([&] { return connection().getReceivedBytesTotal() == static_cast<int32_t>(expectedBytes); }));
    Zenthar::update(3, 0.0f);
    EXPECT_EQ(online, (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(SessionLoginTest, ASecondLoginOkIsIgnoredAndAnOlderServersShortReplyStillLogsIn)
{
    // An older server stops after the seventeenth field: the reply below is
    // cut where its six last texts (all null, 4 bytes each) would start.
    LoginOkMessage older;
    older.setAccountId(LogicLong(0, 1));
    older.setPassToken(std::make_unique<String>("t"));
    older.setAccountCreatedDate(std::make_unique<String>("1700000000000"));
    PeerOutgoing full = {LoginOkMessage::MESSAGE_TYPE, 1, PeerMessages::payloadOf(older)};
    const std::vector<uint8_t> nullTail(24, 0xFF);
    // Guards the cut: if the message's last fields change, this stops the test before it removes
    // the wrong 24 bytes.
    ASSERT_TRUE(std::equal(nullTail.begin(), nullTail.end(), full.payload.end() - 24));
    full.payload.resize(full.payload.size() - 24);
    // Silent turns off the script's own reply, while frames in then are still sent, so the
    // shortened message is the one login reply.
    PeerLoginReply silent;
    silent.kind = PeerLoginReply::Kind::Silent;
    silent.then.push_back(full);
    script.push(silent);
    initAndLogIn(initData());
    // Texts missing from the short reply come out as a default String or as an optional without a
    // value, depending on the field; the creation date lies before the cut and is kept.
    EXPECT_EQ(lastLoginData.googleServiceId, String());
    EXPECT_EQ(lastLoginData.loginCountry, String());
    EXPECT_FALSE(lastLoginData.contentUrl.has_value());
    EXPECT_FALSE(lastLoginData.ipAddress.has_value());
    EXPECT_STREQ(lastLoginData.accountCreatedDate.c_str(), "1700000000000");
    EXPECT_EQ(Zenthar::getAccountId(), 1);

    PeerLoginReply again;
    again.idLow = 77;
    const PeerOutgoing second = LoginScript::loginOk(again);
    peer.connection(0)->sendFrame(second.type, second.version, second.payload);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("LoginOkMessage received even already logged in!"); }));
    EXPECT_EQ(countEvents({3, 0, 0}), 1);
    EXPECT_EQ(Zenthar::getAccountId(), 1);
    EXPECT_EQ(keyStore.get(String("Low_PROD")), String("1"));
}

TEST_F(SessionLoginTest, AFullStopFromACallbackEndsTheUpdateWithoutTouchingTheOldConnection)
{
    PeerLoginReply reply;
    for (int32_t count : {1, 2, 3}) {
        PlayersOnlineMessage online;
        online.setPlayersOnline(count);
        reply.then.push_back({PlayersOnlineMessage::MESSAGE_TYPE, 0, PeerMessages::payloadOf(online)});
    }
    script.push(reply);
    int32_t online = 0;
    Zenthar::setPlayersOnlineCallback([&](int32_t, int32_t, int32_t) { ++online; });
    // Takes the place of the fixture's recorder. The nested init makes a new connection and the
    // last stop removes it, so the update that is still on the stack must notice that its own
    // connection is gone before handing over the three notices behind the login reply.
    Zenthar::setSessionEventCallback([&](int32_t kind, int32_t, int32_t) {
        if (kind == 3) { // stop, start again and stop again, all inside the update
            Zenthar::stop(Zenthar::STOP_FULL);
            Zenthar::init(initData());
            Zenthar::stop(Zenthar::STOP_FULL);
        }
    });
    Zenthar::init(initData());
    ASSERT_TRUE(pumpUntil([&] { return Zenthar::getServerConnection() == nullptr; }));
    Zenthar::update(3, 1.0f);
    EXPECT_EQ(online, 0);
    EXPECT_EQ(Zenthar::getState(), 0);
}

TEST(SessionLanguageCodeTest, PreferredLanguageTagsMapToCodes)
{
    // The table pins how tags fall together: a region alone as in BR, both Norwegian forms to NO,
    // three-letter forms such as kor and vie. zh-HK, zh-Hant and zh_TW give CNT, but zh-Hant-TW
    // gives CN, so a tag with script and region is not handled like its shorter forms. An empty
    // tag stays empty.
    const std::pair<const char*, const char*> rows[] = {
        {"pt-BR", "PT"}, {"BR", "PT"},     {"zh-Hant-TW", "CN"}, {"en-GB", "EN"}, {"fil", "FIL"}, {"nb", "NO"},
        {"nn-NO", "NO"}, {"zh-HK", "CNT"}, {"zh-Hant", "CNT"},   {"zh_TW", "CNT"}, {"zh", "CN"},   {"zh-Hans", "CN"},
        {"ja", "JP"},    {"ja-JP", "JP"},  {"ko", "KR"},         {"kor-KR", "KR"}, {"vie", "VI"}, {"tha", "TH"},
        {"de", "DE"},    {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(Zenthar::ServerConnection::getDeviceLanguageCode(String(row.first)).c_str(), row.second) << row.first;
}

} // namespace
