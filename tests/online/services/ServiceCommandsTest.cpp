/*
 * Checks the client actions that travel as logic commands and not as messages of their own. A call
 * to Alliance, Avatar or ActivityLog builds a command and passes it to the command sender, which
 * is the fixture's own, filling commandTypes, or a lambda that a test installs to look inside the
 * command. The run state matters: the clan actions and the TV mark tried before the running state
 * send nothing.
 */
#include <functional>

#include "foundation/util/LogicLong.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "logic/commands/home/LogicTvReplaySeenCommand.h"
#include "online/services/ActivityLog.h"
#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "ServicesTestSupport.h"

namespace {

class ServiceCommandsTest : public services_test::ServicesFixture {};

TEST_F(ServiceCommandsTest, ClanActionsTravelAsTheirCommands)
{
    struct CommandCase {
        const char* name;
        std::function<void()> request;
        int32_t type;
    };
    const CommandCase cases[] = {
        {"request cards", [] { th::Alliance::requestSpells(26000001); }, 512},
        {"kick", [] { th::Alliance::kickMember(0, 5, "bye"); }, 514},
        {"share replay", [] { th::Alliance::shareReplay(0, 6, "watch"); }, 515},
        {"mail", [] { th::Alliance::sendAllianceMail(5, 7, "news"); }, 521},
        {"challenge", [] { th::Alliance::sendChallenge(0, "fight"); }, 522},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        commandTypes.clear();
        // The first request is made too early and is dropped, not queued: after the switch to
        // running, the second request leaves exactly one command.
        Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
        c.request();
        EXPECT_TRUE(commandTypes.empty());
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        c.request();
        EXPECT_EQ(commandTypes, (std::vector<int32_t>{c.type}));
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(ServiceCommandsTest, FriendChallengeNeedsTheFriendAndTargetsIt)
{
    int32_t targetLow = -1;
    bool twoVsTwo = false;
    bool first = false;
    th::setCommandSender([&](LogicCommand& command, const char*) {
        auto& challenge = static_cast<LogicChallengeCommand&>(command);
        EXPECT_EQ(challenge.getCommandType(), LogicChallengeCommand::TYPE);
        // Tells two failures apart: -2 means a command without a target, while -1 means the sender
        // was never called.
        targetLow = challenge.getTargetId() != nullptr ? challenge.getTargetId()->lowerInt : -2;
        twoVsTwo = challenge.getTwoVsTwo();
        first = challenge.getFirstFlag();
        return 0;
    });
    // An empty friend id and a null one are refused alike, before a command is sent.
    th::Avatar::sendFriendlyChallengeToFriend(1, 0, 9, 1, "", "hi", 0);
    th::Avatar::sendFriendlyChallengeToFriend(1, 0, 9, 1, nullptr, "hi", 0);
    EXPECT_EQ(targetLow, -1);
    EXPECT_TRUE(log.contains("reqSendFriendlyBattleToFriend failed since friendId is missing."));
    th::Avatar::sendFriendlyChallengeToFriend(1, 0, 9, 1, "friend-9", "hi", 0);
    // The target comes from the numeric id 9; the text id merely has to be present.
    EXPECT_EQ(targetLow, 9);
    EXPECT_TRUE(twoVsTwo);
    EXPECT_TRUE(first);
}

// A TV replay seen and one no longer pending travel as the same command,
// each with the replay id in its own value.
TEST_F(ServiceCommandsTest, TvReplayMarksTravelAsCommand524)
{
    std::vector<std::pair<int32_t, int32_t>> values;
    th::setCommandSender([&](LogicCommand& command, const char*) {
        EXPECT_EQ(command.getCommandType(), LogicTvReplaySeenCommand::TYPE);
        const auto& seen = static_cast<LogicTvReplaySeenCommand&>(command);
        values.emplace_back(seen.getAddId(), seen.getRemoveId());
        return 0;
    });
    Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
    th::ActivityLog::clearTvReplayPending(0, 31);
    EXPECT_TRUE(values.empty()) << "not running: nothing is sent";
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    th::ActivityLog::markTvReplaySeen(0, 30);
    th::ActivityLog::clearTvReplayPending(0, 31);
    th::ActivityLog::unmarkTvReplaySeen(0, 32);
    // Marking as seen fills the first value. Clearing a pending replay and unmarking one both fill
    // the second, and -1 stands for the unused side.
    EXPECT_EQ(values, (std::vector<std::pair<int32_t, int32_t>>{{30, -1}, {-1, 31}, {-1, 32}}));
}

} // namespace
