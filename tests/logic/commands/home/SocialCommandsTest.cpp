// Social, clan, replay and matchmaking commands on a played-in home.

#include "support/logic/HomeCommandFixture.h"

#include "logic/commands/home/LogicKickAllianceMemberCommand.h"
#include "logic/commands/home/LogicSendAllianceMailCommand.h"
#include "logic/commands/home/LogicShareReplayCommand.h"
#include "logic/commands/home/LogicShareTvReplayCommand.h"
#include "logic/commands/home/LogicSocialButtonPressedCommand.h"
#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "logic/commands/home/LogicStartSurvivalCommand.h"
#include "logic/commands/home/LogicTvReplaySeenCommand.h"
#include "logic/commands/home/LogicUpdateLastTournamentCommand.h"

#include <gtest/gtest.h>

namespace {

// Checks the commands that reach beyond the home: clan kicks and mail, shared and seen replays,
// matchmaking and the season update. The tests change one condition at a time (role, clan, timer,
// replay value) and expect the code to change with it. Effects are read from the home and the
// avatar, or from the calls that avatarListener has recorded. Timers move only through
// fastForward, so no test waits for real time.
class SocialCommands : public commandtest::ScriptedHomeTest {};

} // namespace

TEST_F(SocialCommands, KickNeedsARoleAboveMember)
{
    LogicKickAllianceMemberCommand kick;
    kick.setMemberId(new LogicLong(0, 5));
    for (const auto& [role, expected] : {std::pair{0, 4}, std::pair{1, 4}, std::pair{2, 0}, std::pair{3, 0},
                                         std::pair{4, 0}}) {
        avatar->setAllianceRole(role);
        EXPECT_EQ(run(kick), expected) << role;
    }
    // The role is still 4 from the last round, so the refusal comes from the level alone.
    commandtest::AvatarLevel battle(LogicRealtimeListener::LOGIC_TYPE_BATTLE);
    EXPECT_EQ(run(kick, &battle), 1);

    // The member id travels as two fixed ints, (0, 0) when none is set.
    ByteStream out(16);
    kick.encode(out);
    // The high part is written first and each part starts with its highest byte, so (0, 5) ends in
    // a 5. Comparing the tail also fixes the id as the last field.
    const uint8_t tail[8] = {0, 0, 0, 0, 0, 0, 0, 5};
    ASSERT_GE(out.getLength(), 8);
    EXPECT_TRUE(std::equal(tail, tail + 8, out.getByteArray() + out.getLength() - 8));
}

TEST_F(SocialCommands, OneClanMailEveryThreeHours)
{
    LogicSendAllianceMailCommand mail;
    mail.setMailText(new String("hello"));
    // The scripted mail timer is still running here, yet the answer is 4 and not 5, so the texts
    // are looked at before the timer. An empty second text is enough to pass.
    EXPECT_EQ(run(mail), 4); // no second text
    mail.setSecondText(new String(""));
    home->fastForward(600, -1); // the scripted mail timer ends
    ASSERT_EQ(home->getMailTimerSeconds(), 0);
    EXPECT_EQ(run(mail), 0);
    EXPECT_EQ(avatarListener->named("allianceMailSent"), (std::vector<std::string>{"allianceMailSent |hello"}));
    EXPECT_EQ(run(mail), 5);
    // The wait is 3 * 3600 = 10800 seconds. After 10799 one second is left and the mail is still
    // refused; the next second frees it.
    home->fastForward(10799, -1);
    EXPECT_EQ(run(mail), 5);
    home->fastForward(1, -1);
    EXPECT_EQ(run(mail), 0);
}

TEST_F(SocialCommands, ReplaysAndTheSeenList)
{
    LogicShareReplayCommand share;
    share.setReplayId(new LogicLong(1, 1));
    // The avatar has no clan yet; with one set below, the same command passes unchanged.
    EXPECT_EQ(run(share), 2);
    LogicShareTvReplayCommand tv;
    tv.setReplayId(new LogicLong(1, 1));
    avatar->setAllianceId(new LogicLong(0, 3));
    EXPECT_EQ(run(share), 0);
    EXPECT_EQ(run(tv), 7);
    // While the second value is unset the answer is 7. Once it is set, a first value of -1 gives
    // 5.
    tv.setSecondValue(2);
    tv.setFirstValue(-1);
    EXPECT_EQ(run(tv), 5);
    tv.setFirstValue(1);
    EXPECT_EQ(run(tv), 0);

    LogicTvReplaySeenCommand seen;
    EXPECT_EQ(run(seen), 2);
    seen.setAdd(0, 77); // seen by the scripted home
    EXPECT_EQ(run(seen), 3);
    // Replay 79 was never seen. The check does not notice that, and the execution finds it only
    // after 78 has been added, so a code other than 0 does not mean that nothing changed.
    seen.setAdd(0, 78);
    seen.setRemove(0, 79);
    EXPECT_EQ(run(seen, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(seen.execute(home.get(), LogicCommand::MODE_EXECUTE), 4); // the addition stays
    EXPECT_TRUE(home->hasSeenReplay(78));
    LogicTvReplaySeenCommand drop;
    drop.setRemove(0, 78);
    EXPECT_EQ(run(drop), 0);
    EXPECT_FALSE(home->hasSeenReplay(78));
}

TEST_F(SocialCommands, ButtonsMatchmakingAndSeason)
{
    LogicSocialButtonPressedCommand button;
    button.setButton(2);
    // The encoded state before and after shows that this button leaves the home untouched.
    const std::vector<uint8_t> before = state();
    EXPECT_EQ(run(button), 0);
    EXPECT_EQ(state(), before);
    button.setButton(0);
    EXPECT_EQ(run(button), 0);

    LogicStartMatchmakeCommand matchmake;
    matchmake.setMode(1);
    matchmake.setFlag(true);
    EXPECT_EQ(run(matchmake), 0);
    // Mode 1 and mode 2 report through different listener calls. Each list holds one entry, so
    // neither mode triggers the other's call.
    matchmake.setMode(2);
    EXPECT_EQ(run(matchmake), 0);
    EXPECT_EQ(avatarListener->named("matchmakeStarted"), (std::vector<std::string>{"matchmakeStarted 1 1"}));
    EXPECT_EQ(avatarListener->named("survivalMatchmakeStarted").size(), 1u);
    commandtest::AvatarLevel noModifier;
    noModifier.hasModifier = false;
    EXPECT_EQ(run(matchmake, &noModifier), 1);

    LogicStartSurvivalCommand survival;
    EXPECT_EQ(run(survival), 0);
    LogicUpdateLastTournamentCommand season;
    // With both ids at 4 there is nothing to update. When the season moves on to 5, the command
    // copies it into the tournament id.
    avatar->setLastSeasonId(4);
    avatar->setLastTournamentId(4);
    EXPECT_EQ(run(season), 3);
    avatar->setLastSeasonId(5);
    EXPECT_EQ(run(season), 0);
    EXPECT_EQ(avatar->getLastTournamentId(), 5);
}
