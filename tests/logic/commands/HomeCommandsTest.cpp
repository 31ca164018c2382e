// Commands on a sample home: result codes in their order, check-only and
// failing runs leave the home and avatar byte-identical, and the effects.

#include "support/logic/HomeCommandFixture.h"

#include "foundation/data/tables/LogicChallengeData.h"
#include "foundation/data/tables/LogicChallengeDefData.h"
#include "foundation/data/tables/LogicChallengeTable.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/home/LogicCompleteChallengeHomeCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/commands/server/LogicAddClanChestCommand.h"
#include "logic/commands/server/LogicAvatarTournamentResultCommand.h"
#include "logic/commands/server/LogicClaimRewardCommand.h"
#include "logic/commands/server/LogicShopSeedChangedCommand.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/commands/server/LogicAllianceUnitReceivedCommand.h"
#include "logic/commands/server/LogicDonateAllianceUnitCommand.h"
#include "logic/commands/server/LogicLeaveAllianceCommand.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicChallengeProgress.h"
#include "logic/time/LogicDonationTimers.h"
#include "logic/time/LogicMinuteClock.h"

#include <gtest/gtest.h>

namespace {

// Adds a shortcut to the scripted home. The base fixture supplies the home, the avatar, the
// recording avatar listener and state(), the byte snapshot used to prove that nothing changed.
class HomeCommands : public commandtest::ScriptedHomeTest {
protected:
    // The result can be null, so tests assert on it before use. The pointer refers to the home's
    // own card: setting its level or count changes what the commands see.
    LogicSpell* deckCard(int32_t slot) { return home->getSpellDeck()->getSpell(slot); }
};

} // namespace

// Each case meets the conditions checked before its own and fails at the next one, which pins the
// order of the result codes as well as their values.
TEST_F(HomeCommands, UpgradeResultCodesInOrderChangeNothing)
{
    LogicSpell* card = deckCard(0);
    ASSERT_NE(card, nullptr);
    const int32_t id = card->getDataId();
    // Must precede the cost lookups below, since both the gold cost and the number of cards needed
    // depend on the current level.
    card->setLevel(0);
    commandtest::AvatarLevel noHome;
    struct Case {
        const char* name;
        LogicRealtimeListener* level;
        // level0 is the card's level before the run. Mode 3 executes and mode 1 only checks.
        int32_t spell, count, level0, gold, mode, expected;
    };
    const int32_t cost = LogicStaticData::getUnitUpgradeCost(card->getLevel() + 1, id);
    const int32_t needed = card->getUpgradeCost();
    const int32_t maxLevel = LogicStaticData::getUnitMaxLevel(id);
    // The "too few cards" case also has no gold and still expects 5, so the card count is tested
    // before the gold, whose code is 16. Being one card or one gold short probes the exact limits.
    const Case cases[] = {
        {"no home", &noHome, id, needed, 0, cost, 3, 1},
        {"no card given", home.get(), -1, needed, 0, cost, 3, 2},
        {"not owned", home.get(), 120, needed, 0, cost, 3, 3},
        {"at the maximum level", home.get(), id, needed, maxLevel, cost, 3, 4},
        {"too few cards", home.get(), id, needed - 1, 0, 0, 3, 5},
        {"one gold short", home.get(), id, needed, 0, cost - 1, 3, 16},
        {"check only", home.get(), id, needed, 0, cost, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card->setLevel(c.level0);
        card->setCount(c.count);
        avatar->setCommodityCount(0, LogicAvatar::GOLD, c.gold);
        // Taken after the case has set level, count and gold, so any difference later can come
        // from execute alone.
        const std::vector<uint8_t> before = state();
        LogicUpgradeSpellCommand command;
        command.setSpell(c.spell);
        EXPECT_EQ(command.execute(c.level, c.mode), c.expected);
        EXPECT_EQ(state(), before);
    }
    // Exactly enough gold: upgraded, nothing left.
    card->setLevel(0);
    card->setCount(needed);
    avatar->setCommodityCount(0, LogicAvatar::GOLD, cost);
    LogicUpgradeSpellCommand command;
    command.setSpell(id);
    // The command reports its price from the home it is given, without being executed. It has to
    // be read before the upgrade, while the card is still at level 0.
    EXPECT_EQ(command.getGoldCost(home.get()), cost);
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_EQ(card->getLevel(), 1);
    EXPECT_EQ(avatar->getGold(), 0);
}

// A challenge battle is reported twice, as a start with outcome 0 and as a win with outcome 1, and
// a win counts only after its start.
TEST_F(HomeCommands, ChallengeStartWinAndLastTier)
{
    const LogicChallengeTable* set = LogicStaticData::getChallengeSet(0);
    ASSERT_NE(set, nullptr);
    ASSERT_GT(set->getChallengeCount(), 0);
    const int32_t id = set->getChallenge(0)->m_id;
    const LogicChallengeDefData* definition = LogicStaticData::findChallengeDefinition(id);
    ASSERT_NE(definition, nullptr);
    ASSERT_GT(definition->getTierCount(), 0);
    LogicChallengeProgress* record = home->getChallengeProgress();
    commandtest::AvatarLevel battle(LogicRealtimeListener::LOGIC_TYPE_BATTLE);

    // Builds a new command for each report, so whatever carries over between calls lives in the
    // home's challenge record and not in the command.
    auto run = [&](LogicRealtimeListener* level, int32_t challenge, int32_t outcome) {
        LogicCompleteChallengeHomeCommand command;
        command.setChallenge(challenge, outcome);
        return command.execute(level, 3);
    };
    // With no level the code is 1, and with a level of the wrong type it is 2. Both come before
    // the challenge id is looked at, as the id here is valid.
    EXPECT_EQ(run(nullptr, id, 1), 1);
    EXPECT_EQ(run(&battle, id, 1), 2);
    const std::vector<uint8_t> before = state();
    // An id of -1 is accepted as a report with nothing to do: it returns 0 and the home stays the
    // same.
    EXPECT_EQ(run(home.get(), -1, 1), 0);
    EXPECT_EQ(run(home.get(), id, 1), 3); // no battle started
    EXPECT_EQ(state(), before);

    // An id outside the table can be started without an error; its win is what gets refused, with
    // 4.
    EXPECT_EQ(run(home.get(), 999999, 0), 0);
    EXPECT_EQ(run(home.get(), 999999, 1), 4);

    // The start stores the id in the blocked state, and the win sets it back to -1 and adds one to
    // the progress. A second win would therefore need another start.
    EXPECT_EQ(run(home.get(), id, 0), 0);
    EXPECT_EQ(record->getBlockedState(), id);
    EXPECT_EQ(run(home.get(), id, 1), 0);
    EXPECT_EQ(record->getBlockedState(), -1);
    EXPECT_EQ(record->getProgress(0), 1);

    // At the last tier the win is reported with 4 and not counted.
    const int32_t last = definition->getLevel(definition->getTierCount() - 1)->m_value;
    // Adds just the difference, so the progress lands exactly on the last tier's value. If that
    // value were 12 and one win is already counted, 11 are added.
    record->addProgress(home.get(), 0, last - record->getProgress(0));
    EXPECT_EQ(run(home.get(), id, 0), 0);
    // Drops the events of the earlier wins, so the comparison below sees this win alone.
    avatarListener->calls.clear();
    EXPECT_EQ(run(home.get(), id, 1), 0);
    EXPECT_EQ(record->getProgress(0), last);
    // The event carries the code 4, the challenge id and the index of the last tier, although
    // execute itself returned 0.
    EXPECT_EQ(avatarListener->named("challengeProgressed"),
              (std::vector<std::string>{"challengeProgressed 4 " + std::to_string(id) + " " +
                                        std::to_string(definition->getTierCount() - 1)}));
}

// One command object is run twice, first without a spare copy and then with three, to show the
// refusal and the payment side by side.
TEST_F(HomeCommands, DonationConfirmationPaysUpToTheGoldCap)
{
    LogicSpell* card = deckCard(0);
    ASSERT_NE(card, nullptr);
    const int32_t id = card->getDataId();
    // Less room below the cap than the reward: only the room is paid.
    const int32_t reward = LogicStaticData::getUnitDonateRewardGold(id);
    // With a reward of at least 2, half of it is at least 1 and less than the whole. For a reward
    // of 5 the balance starts 2 below the cap, so 2 gold are paid and 3 are lost.
    ASSERT_GT(reward, 1);
    avatar->setCommodityCount(0, LogicAvatar::GOLD, LogicAvatar::getResourceCap() - reward / 2);
    LogicDonateAllianceUnitCommand command;
    command.setSpellDataId(id);
    command.setRequestId(new LogicLong(0, 5));

    card->setCount(0); // no spare copy: refused, nothing changes
    const std::vector<uint8_t> before = state();
    // A refused donation still returns 0. The refusal shows in the spellDonationFailed event and
    // in the unchanged state, not in the result code.
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(avatarListener->named("spellDonationFailed").size(), 1u);

    card->setCount(3);
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_EQ(card->getCount(), 2);
    EXPECT_EQ(avatar->getGold(), LogicAvatar::getResourceCap());
    // Donations are counted by the card's capacity value and not as one per card, and the timers'
    // used capacity grows by the same amount.
    EXPECT_EQ(avatar->getTotalDonations(), LogicStaticData::getUnitDonateCapacity(id));
    EXPECT_EQ(home->getDonationTimers()->getUsedCapacity(), LogicStaticData::getUnitDonateCapacity(id));
    EXPECT_EQ(avatarListener->named("spellDonated").size(), 1u);
}

// Leaving an alliance acts as a lower bound on the request timer: the result is the larger of the
// time left and twelve hours.
TEST_F(HomeCommands, LeavingRaisesTheRequestTimerToTwelveHours)
{
    // 5 hours are raised to 12 * 3600 = 43200 seconds, while 13 hours, or 46800 seconds, stay as
    // they are. The second pass starts with the 43200 left by the first, which is below its own
    // value.
    for (const auto& [hoursLeft, expected] : {std::pair{5, 43200}, std::pair{13, 13 * 3600}}) {
        home->getDonationTimers()->extendRequestTimer(avatar.get(), hoursLeft * 3600);
        // The avatar has to join again on each pass, because the command takes it out of the
        // alliance.
        avatar->setAllianceId(new LogicLong(0, 8));
        LogicLeaveAllianceCommand command;
        command.setAllianceId(new LogicLong(0, 8));
        EXPECT_EQ(command.execute(home.get(), 3), 0);
        EXPECT_FALSE(avatar->isInAlliance());
        EXPECT_EQ(home->getDonationTimers()->getRequestRemainingSeconds(), expected);
    }
}

// The first copy of an unknown card becomes the card itself, with a count of 0. Later copies raise
// the count.
TEST_F(HomeCommands, ReceivedCardIsAddedAtLevelZeroOrCounted)
{
    // A new card is stamped by the command's clock, not the wall clock.
    struct FixedMinute : LogicMinuteClock {
        int32_t getCurrentMinute() const override { return 4321; }
    } clock;
    LogicAllianceUnitReceivedCommand command;
    command.setDonorName(new String("mate"));
    command.setSpellDataId(33);
    command.setClock(clock);
    // The test depends on the sample home not owning card 33; otherwise the first run would only
    // count a copy.
    ASSERT_EQ(home->getSpellByData(33), nullptr);
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    LogicSpell* added = home->getSpellByData(33);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getLevel(), 0);
    EXPECT_EQ(added->getCount(), 0);
    EXPECT_EQ(added->getTime(), 4321);
    // The second run finds the card and adds to its count, so the pointer taken after the first
    // run must still refer to the same object.
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_EQ(added->getCount(), 1);
    // A home without an avatar is refused with 2, even for a command that has just succeeded
    // twice.
    home->setAvatar(nullptr);
    EXPECT_EQ(command.execute(home.get(), 3), 2);
}

// Compares the chest slots and the card's score with their values before the command, so it does
// not depend on what the sample home starts with.
TEST_F(HomeCommands, RankedWinGrantsABattleChestAndAppliesScores)
{
    const int32_t slotsBefore = home->getClientHome()->getOccupiedSlotCount();
    LogicSpell* card = deckCard(0);
    ASSERT_NE(card, nullptr);
    const int32_t scoreBefore = card->getScore();
    LogicAddBattleRewardsCommand command;
    command.setRewards(1, 2, true, 0, nullptr, 10, 0);
    command.setGameMode(0);
    command.addSpellScore(card->getDataId(), 4);
    command.addSpellScore(-5, 4); // unknown card: ignored
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_EQ(card->getScore(), scoreBefore + 4);
    // A further slot is expected only when the avatar has a battle chest kind, as a negative value
    // means there is none to grant.
    if (avatar->getBattleChestDataKind() >= 0) {
        EXPECT_EQ(home->getClientHome()->getOccupiedSlotCount(), slotsBefore + 1);
    }
    EXPECT_EQ(avatarListener->named("battleRewardsAdded").size(), 1u);
}

// Covers the three rules of a season result: it takes effect once per season id, the best season
// is chosen by rank and then score, and a result without a usable score is refused.
TEST_F(HomeCommands, SeasonResultAppliesOnceAndKeepsTheBestSeason)
{
    avatar->setScore(4500);
    LogicAvatarTournamentResultCommand command;
    // The values are the season id, its score, the rank and the prestige gained, as the checks
    // below read them back.
    command.setResult(7, 4600, 3, 25);
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_GE(avatar->getScore(), LogicStaticData::getLeagueScoreThreshold());
    EXPECT_EQ(avatar->getPrestige(), 25);
    EXPECT_EQ(avatar->getBestSeasonId(), 7);
    EXPECT_EQ(avatar->getLastTournamentId(), 7);
    // The season chest follows from the league of the last value, 25, while the boost follows from
    // the rank, 3.
    EXPECT_EQ(home->getClientHome()->getSeasonChest(), LogicStaticData::getLeagueIndex(25));
    EXPECT_EQ(home->getClientHome()->getSeasonBoost(), LogicStaticData::getSeasonRankBoost(3));

    // The same season again changes nothing.
    const std::vector<uint8_t> once = state();
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_EQ(state(), once);

    // Same rank with a higher score replaces the best season; a worse rank does not.
    LogicAvatarTournamentResultCommand better;
    // Rank 3 equals the best so far, so the score decides: 4700 beats 4600 and season 8 takes
    // over.
    better.setResult(8, 4700, 3, 0);
    EXPECT_EQ(better.execute(home.get(), 3), 0);
    EXPECT_EQ(avatar->getBestSeasonId(), 8);
    LogicAvatarTournamentResultCommand worse;
    // Rank 4 loses to rank 3 in spite of a score of 9000, so the score matters only between equal
    // ranks.
    worse.setResult(9, 9000, 4, 0);
    EXPECT_EQ(worse.execute(home.get(), 3), 0);
    EXPECT_EQ(avatar->getBestSeasonId(), 8);

    // No usable score.
    avatar->setScore(0);
    // Both the avatar's score and the one in the result are 0 here. The season id is new, so the
    // code 100 does not come from the once-per-season rule.
    LogicAvatarTournamentResultCommand none;
    none.setResult(10, 0, 1, 0);
    const std::vector<uint8_t> before = state();
    EXPECT_EQ(none.execute(home.get(), 3), 100);
    EXPECT_EQ(state(), before);
}

// One command is reused with new values, going from the missing home to a bad chest and then to
// success.
TEST_F(HomeCommands, ClanChestResultCodesAndTheChest)
{
    commandtest::AvatarLevel noHome;
    LogicAddClanChestCommand command;
    command.setChest(2, 0);
    EXPECT_EQ(command.execute(&noHome, 3), 1);
    // A chest value of -1 is refused with 4 and leaves the home as it was, so the successful run
    // that follows starts from a clean slate.
    command.setChest(-1, 0);
    const std::vector<uint8_t> before = state();
    EXPECT_EQ(command.execute(home.get(), 3), 4);
    EXPECT_EQ(state(), before);
    command.setChest(2, 0);
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    ASSERT_NE(home->getClientHome()->getClanCrownChest(), nullptr);
    // A newly added chest must count as unclaimed.
    EXPECT_FALSE(home->getClientHome()->isLastClanChestClaimed());
    EXPECT_EQ(avatarListener->named("clanChestAdded"), (std::vector<std::string>{"clanChestAdded 0"}));
}

// A claim must have a bundle, a known source and a chest to take. When it succeeds the gold is
// limited by the cap and the chest leaves the home.
TEST_F(HomeCommands, ClaimedRewardIsCutToTheGoldCapAndTakesTheChest)
{
    LogicClientHome* chests = home->getClientHome();
    const LogicChest* slotChest = chests->getChestSlot(0);
    ASSERT_NE(slotChest, nullptr);
    // The id is copied now because a successful claim removes the chest, after which slotChest
    // must not be read.
    const int32_t chestId = slotChest->getId();
    struct Case {
        const char* name;
        int32_t source;
        bool bundle;
        int32_t expected;
    };
    // The codes differ by cause: 1 without a bundle, 3 for a source that is not known, and 10 for
    // source 4 when the home holds no purchased chest.
    const Case refused[] = {
        {"no bundle", 1, false, 1},
        {"unknown source", 5, true, 3},
        {"no purchased chest", 4, true, 10},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = state();
        // A new command for each case, so that a bundle set for one cannot reach another.
        LogicClaimRewardCommand command;
        if (c.bundle) {
            command.setBundle(new LogicRewardBundle());
        }
        command.setChest(chestId, c.source);
        EXPECT_EQ(command.execute(home.get(), 3), c.expected);
        EXPECT_EQ(state(), before);
    }

    // Leaves room for 100 gold while the bundle offers 300, so 200 have to be cut.
    avatar->setCommodityCount(0, LogicAvatar::GOLD, LogicAvatar::getResourceCap() - 100);
    LogicClaimRewardCommand command;
    auto* bundle = new LogicRewardBundle();
    bundle->setGold(300);
    command.setBundle(bundle);
    command.setChest(chestId, 1);
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_EQ(avatar->getGold(), LogicAvatar::getResourceCap());
    // The bundle inside the command is rewritten to the amount really paid, so code that reads it
    // after execute sees 100 and not the 300 offered.
    EXPECT_EQ(command.getBundle()->getGold(), 100);
    EXPECT_EQ(chests->getChestById(chestId), nullptr);
}

// The weekday is checked first, then the home, and even a valid day changes nothing in check-only
// mode.
TEST_F(HomeCommands, ShopDayFromTheServerHonoursCheckOnly)
{
    commandtest::AvatarLevel noHome;
    LogicShopSeedChangedCommand command;
    command.addItem(LogicShopCycleItem::createByType(LogicShopCycleItem::TYPE_GOLD));
    // One snapshot serves the whole loop, since none of its cases may change anything.
    const std::vector<uint8_t> before = state();
    struct Case {
        int32_t weekday;
        LogicRealtimeListener* level;
        int32_t mode, expected;
    };
    // Weekdays 0 and 8 lie just outside the accepted range and give 1. With weekday 3 a missing
    // home gives 2, and mode 1 gives 0 without applying the day.
    for (const Case& c : {Case{0, home.get(), 3, 1}, Case{8, home.get(), 3, 1}, Case{3, &noHome, 3, 2},
                          Case{3, home.get(), 1, 0}}) {
        command.setDay(3600, c.weekday, 40);
        EXPECT_EQ(command.execute(c.level, c.mode), c.expected);
        EXPECT_EQ(state(), before);
    }
    // The same day as in the check-only case, now with mode 3, so the changed state is due to the
    // mode alone.
    command.setDay(3600, 3, 40);
    EXPECT_EQ(command.execute(home.get(), 3), 0);
    EXPECT_NE(state(), before);
}
