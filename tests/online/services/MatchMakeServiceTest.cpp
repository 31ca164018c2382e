/*
 * Drives the matchmaking service from its two sides: server messages handed to
 * ClientServiceHandlers, and the matchmakingData callback reached through Zenthar. Opponent
 * notices and the cancel answer arrive at the listener as direct codes, while a battle event goes
 * to a separately set receiver. Listener, receiver and callbacks are held by the service and not
 * by the fixture, so SetUp registers and TearDown removes them around each test.
 */
#include <vector>

#include "online/services/ClientServiceHandlers.h"
#include "online/services/MatchMake.h"
#include "protocol/wire/matchmaking/CancelMatchmakeDoneMessage.h"
#include "protocol/wire/matchmaking/OpponentLeftMatchNotificationMessage.h"
#include "protocol/wire/matchmaking/OpponentRejoinsMatchNotificationMessage.h"
#include "protocol/wire/session/BattleEventMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "ServicesTestSupport.h"

namespace {

using services_test::DirectCall;

class RecordingMatchMakeListener : public th::MatchMake::Listener {
public:
    void matchMakeDataReceived(int32_t code, QuillonMessage*, void*) override { data.push_back(code); }
    void matchMakeDirectCallback(int32_t code, int32_t a, int32_t b) override { direct.push_back({code, a, b}); }
    std::vector<int32_t> data;
    std::vector<DirectCall> direct;
};

class MatchMakeServiceTest : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        th::MatchMake::registerCallbacks();
    }
    void TearDown() override
    {
        // The service holds a pointer to a fixture member, which must be withdrawn before the
        // fixture is destroyed.
        th::MatchMake::setListener(nullptr);
        th::MatchMake::unregisterCallbacks();
        ServicesFixture::TearDown();
    }
    th::ClientServiceHandlers handlers;
    RecordingMatchMakeListener listener;
};

TEST_F(MatchMakeServiceTest, OpponentNoticesAndCancelReachTheListener)
{
    th::MatchMake::setListener(&listener);
    OpponentLeftMatchNotificationMessage left;
    OpponentRejoinsMatchNotificationMessage rejoined;
    CancelMatchmakeDoneMessage cancelled;
    handlers.onServiceMessage(left);
    handlers.onServiceMessage(rejoined);
    handlers.onServiceMessage(cancelled);
    // Both opponent notices share code 8 and differ in the first value, 0 for left and 1 for
    // rejoined.
    EXPECT_EQ(listener.direct, (std::vector<DirectCall>{{8, 0, 0}, {8, 1, 0}, {6, 0, 0}}));
    // Battle events belong to the running battle, never to the listener.
    Zenthar::getCallbacks().matchmakingData(0, nullptr, nullptr);
    EXPECT_TRUE(listener.data.empty());
}

TEST_F(MatchMakeServiceTest, WithoutListenerCodesAreLoggedAsUnhandled)
{
    CancelMatchmakeDoneMessage cancelled;
    handlers.onServiceMessage(cancelled);
    EXPECT_TRUE(log.contains("MatchMakeDirectCallback, BUT NOT HANDLED!!!"));
    // With the callbacks gone the same message stops one step earlier and logs another line. The
    // log is emptied first, so the second check cannot match old text.
    th::MatchMake::unregisterCallbacks();
    log.lines.clear();
    handlers.onServiceMessage(cancelled);
    EXPECT_TRUE(log.contains("NO MATCHMAKE DIRECT CB FUNC"));
}

// The receiver lambda captures nothing, so it records here; the test empties the list at its end
// for a repeated run.
std::vector<int32_t> g_matchMakeReceivedAims;

TEST_F(MatchMakeServiceTest, OtherPlayersBattleEventsReachTheGamesReceiverOnly)
{
    th::MatchMake::setListener(&listener);
    th::MatchMake::setBattleEventReceiver(
        [](const LogicBattleEvent& event) { g_matchMakeReceivedAims.push_back(event.getParam(1)); });
    BattleEventMessage aim;
    aim.getBattleEvent().setType(1);
    aim.getBattleEvent().setParam(1, 4);
    EndClientTurnMessage other;
    // Only a battle event goes on, and only to the receiver; none without a message.
    Zenthar::getCallbacks().matchmakingData(0, &aim, nullptr);
    Zenthar::getCallbacks().matchmakingData(0, &other, nullptr);
    Zenthar::getCallbacks().matchmakingData(0, nullptr, nullptr);
    EXPECT_EQ(g_matchMakeReceivedAims, std::vector<int32_t>{4});
    EXPECT_TRUE(listener.data.empty());
    // Without a receiver the same event is dropped, so the count stays at 1.
    th::MatchMake::setBattleEventReceiver(nullptr);
    Zenthar::getCallbacks().matchmakingData(0, &aim, nullptr);
    EXPECT_EQ(g_matchMakeReceivedAims.size(), 1u);
    aim.destruct();
    g_matchMakeReceivedAims.clear();
}

} // namespace
