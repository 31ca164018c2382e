#include <vector>

#include "online/services/ClientServiceHandlers.h"
#include "online/services/MatchMake.h"
#include "protocol/wire/matchmaking/CancelMatchmakeDoneMessage.h"
#include "protocol/wire/matchmaking/OpponentLeftMatchNotificationMessage.h"
#include "protocol/wire/matchmaking/OpponentRejoinsMatchNotificationMessage.h"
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
    th::MatchMake::unregisterCallbacks();
    log.lines.clear();
    handlers.onServiceMessage(cancelled);
    EXPECT_TRUE(log.contains("NO MATCHMAKE DIRECT CB FUNC"));
}

} // namespace
