/*
 * Checks how an avatar's balances, levels, score, chests and alliance react to changes, and what
 * it reports to its listener. The fixture loads the sample tables, then attaches a recorder that
 * keeps each notification as a line of text. Tests make a change and compare both the stored state
 * and the recorded lines. Recorded calls pile up, so tests clear them after setup steps that would
 * otherwise show up in the comparison.
 */
#include "support/RecordingAvatarChangeListener.h"
#include "support/StaticDataFixture.h"

#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/avatar/LogicClientAvatar.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

class LogicAvatarRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed load returns here with listener still null; the test body is then skipped, so
        // nothing dereferences it.
        ASSERT_TRUE(statictest::loadSample());
        listener = new RecordingAvatarChangeListener();
        avatar.setChangeListener(listener);
    }
    // The avatar is a fixture member and is destroyed after TearDown, so its destructor runs with
    // the tables already unloaded.
    void TearDown() override { LogicStaticData::unload(); }

    LogicClientAvatar avatar;
    RecordingAvatarChangeListener* listener = nullptr; // owned by the avatar
};

} // namespace

TEST_F(LogicAvatarRules, CommodityChanges)
{
    struct Case {
        const char* name;
        int32_t type, dataId, start, delta;
        int32_t stored, returned;
    };
    // The result is the change really applied, not the one asked for: gold stops at 5000000, so
    // adding 10 to 4999995 returns 5. The statistic has no such cap and stops only at the int32_t
    // limits.
    const Case cases[] = {
        {"gold capped", 0, LogicAvatar::GOLD, 4999995, 10, 5000000, 5},
        {"statistic not capped", 4, LogicAvatar::MAX_SCORE, 4999995, 10, 5000005, 10},
        {"saturates", 4, LogicAvatar::MAX_SCORE, INT32_MAX - 1, 10, INT32_MAX, 1},
        {"negative saturates", 4, LogicAvatar::MAX_SCORE, INT32_MIN + 1, -10, INT32_MIN, -1},
        {"nothing to add", 0, LogicAvatar::GOLD, 7, 0, 7, 0},
        {"lowered", 0, LogicAvatar::GOLD, 70, -20, 50, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        avatar.setCommodityCount(c.type, c.dataId, c.start);
        // Setting the start value may notify as well, so the record is emptied before the change
        // under test.
        listener->calls.clear();
        EXPECT_EQ(avatar.commodityCountChangeHelper(c.type, c.dataId, c.delta, 9), c.returned);
        EXPECT_EQ(avatar.getCommodityCount(c.type, c.dataId), c.stored);
        if (c.delta != 0) {
            EXPECT_EQ(listener->calls.back(), "commodityCountChanged " + std::to_string(c.type) + " " +
                                                  std::to_string(c.dataId) + " " + std::to_string(c.stored) + " 9");
        } else {
            EXPECT_TRUE(listener->calls.empty());
        }
    }

    // Lowering the gold below the free gold lowers the free gold too.
    avatar.setCommodityCount(0, LogicAvatar::FREE_GOLD, 40);
    listener->calls.clear();
    // Gold is 50 after the last case, so it drops to 20 and pulls the free gold down from 40 to
    // 20. The free gold is reported first, with 0 as its last number; only the gold line carries
    // the 3 passed in.
    avatar.commodityCountChangeHelper(0, LogicAvatar::GOLD, -30, 3);
    EXPECT_EQ(avatar.getFreeGold(), 20);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"commodityCountChanged 0 5000002 20 0",
                                                         "commodityCountChanged 0 5000001 20 3"}));

    // A type outside 0..6 touches nothing.
    for (int32_t type : {-1, 7, INT32_MAX}) {
        listener->calls.clear();
        EXPECT_EQ(avatar.commodityCountChangeHelper(type, 1, 5, 0), 0);
        avatar.setCommodityCount(type, 1, 5);
        EXPECT_EQ(avatar.getCommodityCount(type, 1), 0);
        EXPECT_TRUE(listener->calls.empty());
    }

    // A full list refuses new ids instead of growing past what decoders accept.
    for (int32_t i = 0; i < LogicAvatar::MAX_COMMODITY_ENTRIES; ++i) {
        avatar.setCommodityCount(3, 100 + i, 1);
    }
    // Id 1 lies outside the ids from 100 up that filled the list, so it would need a new entry.
    avatar.setCommodityCount(3, 1, 1);
    EXPECT_EQ(avatar.getCommodityEntryCount(3), LogicAvatar::MAX_COMMODITY_ENTRIES);
    EXPECT_EQ(avatar.getCommodityCount(3, 1), 0);
}

TEST_F(LogicAvatarRules, ReceiveGoldSplitsByWeight)
{
    struct Case {
        int32_t gold, paidWeight, freeWeight;
        int32_t goldAfter, freeGoldAfter;
    };
    // The free part follows from a ratio in thousandths, rounded down: weights 1 and 2 give 2000 /
    // 3 = 666, and 3000000 x 666 / 1000 = 1998000. Two zero weights make everything free. Weights
    // -5 and 10 would give 200 free out of 100, so the result is held at 100.
    const Case cases[] = {
        {100, 1, 1, 100, 50},
        {100, 0, 0, 100, 100},
        {1, 2, 1, 1, 0},  // 333 x 1 below 1000: all paid
        {0, 1, 1, 0, 0},  // refused
        {-5, 1, 1, 0, 0}, // refused
        // ratio x gold passes int32 here; the free part stays whole.
        {3000000, 0, 7, 3000000, 3000000},
        {3000000, 1, 2, 3000000, 1998000},
        // A negative weight never credits more gold than was received.
        {100, 10, -5, 100, 0},
        {100, -5, 10, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gold << " " << c.paidWeight << ":" << c.freeWeight);
        // A fresh avatar per case keeps gold from one case out of the next. It takes over the
        // recorder, so the test doesn't delete it.
        LogicClientAvatar fresh;
        auto* recorder = new RecordingAvatarChangeListener();
        fresh.setChangeListener(recorder);
        fresh.receiveGold(c.gold, c.paidWeight, c.freeWeight, 4, 1, 2, 3);
        EXPECT_EQ(fresh.getGold(), c.goldAfter);
        EXPECT_EQ(fresh.getFreeGold(), c.freeGoldAfter);
        if (c.gold >= 1) {
            EXPECT_EQ(recorder->named("goldReceived"),
                      std::vector<std::string>{"goldReceived " + std::to_string(c.gold) + " " +
                                               std::to_string(c.freeGoldAfter) + " 4 1 2 3"});
        }
    }
}

TEST_F(LogicAvatarRules, DiamondsAndExperience)
{
    avatar.addDiamonds(30, 1);
    avatar.addDiamonds(0, 1);
    avatar.removeDiamonds(5, 1); // positive: nothing
    avatar.removeDiamonds(-5, 2);
    EXPECT_EQ(avatar.getDiamonds(), 25);
    EXPECT_EQ(avatar.getFreeDiamonds(), 25);
    avatar.setDiamonds(40);
    // 40 less 30 leaves 10, and the free diamonds, 25 before, can't exceed that total.
    avatar.useDiamonds(30);
    EXPECT_EQ(avatar.getDiamonds(), 10);
    EXPECT_EQ(avatar.getFreeDiamonds(), 10);
    // Only two lines are expected, so adding 0, removing a positive amount, setting and using
    // diamonds must all stay silent.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"diamondsAdded 30 1", "diamondsRemoved -5 2"}));

    // Levels 1, 2 and 3 need 120, 240 and 400 points: three levels in one call.
    listener->calls.clear();
    // The call gives 770 points: 120, 240 and 400 are used up and 10 remain. One notification
    // covers all three levels, with the remainder before the level count.
    avatar.addExpPoints(5, 120 + 240 + 400 + 10, 0);
    EXPECT_EQ(avatar.getExpLevel(), 4);
    EXPECT_EQ(avatar.getExpPoints(), 10);
    EXPECT_EQ(listener->calls, std::vector<std::string>{"expLevelsGained 10 3 0"});

    listener->calls.clear();
    avatar.addExpPoints(5, 7, 0);
    // A negative amount is still reported, but as 0 points.
    avatar.addExpPoints(5, -3, 0);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"expPointsAdded 5 7", "expPointsAdded 5 0"}));

    // Exactly the points a level needs reach it, one fewer does not.
    {
        LogicClientAvatar exact;
        exact.addExpPoints(5, 119, 0);
        EXPECT_EQ(exact.getExpLevel(), 1);
        EXPECT_EQ(exact.getExpPoints(), 119);
        exact.addExpPoints(5, 1, 0);
        EXPECT_EQ(exact.getExpLevel(), 2);
        EXPECT_EQ(exact.getExpPoints(), 0);
    }

    // Points beyond the last level are dropped.
    avatar.setExpLevel(24);
    // Level 25 is the last one, so the rest of this huge amount is discarded rather than stored,
    // and the sum must not overflow.
    avatar.addExpPoints(5, INT32_MAX, 0);
    EXPECT_EQ(avatar.getExpLevel(), 25);
    EXPECT_EQ(avatar.getExpPoints(), 0);
    avatar.addExpPoints(5, 100, 0);
    EXPECT_EQ(avatar.getExpPoints(), 0);
    avatar.setExpLevel(40);
    EXPECT_EQ(avatar.getExpLevel(), 25);
}

TEST_F(LogicAvatarRules, CrownsScoreAndArena)
{
    avatar.setArena(0);
    // In arena 0 the crown count is not stored, so the same call is repeated in arena 1.
    avatar.setCrownCount(3);
    EXPECT_EQ(avatar.getCrownCount(), 0);
    avatar.setArena(1);
    avatar.setCrownCount(3);
    EXPECT_EQ(avatar.getCrownCount(), 3);
    EXPECT_EQ(avatar.getThreeCrownWinCount(), 1);
    // Storing 3 counted a three-crown win; storing 7 must not count another.
    avatar.setCrownCount(7);
    EXPECT_EQ(avatar.getCrownCount(), 7);
    EXPECT_EQ(avatar.getThreeCrownWinCount(), 1);

    avatar.changeScore(700);
    EXPECT_EQ(avatar.getArena(), LogicStaticData::getArenaForScore(700));
    EXPECT_GT(avatar.getArena(), 0);
    // 700 - 1000 stops at 0 instead of going negative. The arena follows the score down, while
    // both best scores keep 700.
    avatar.changeScore(-1000);
    EXPECT_EQ(avatar.getScore(), 0);
    EXPECT_EQ(avatar.getArena(), 0); // the new score, not the highest
    EXPECT_EQ(avatar.getMaxScore(), 700);
    EXPECT_EQ(avatar.getSeasonBestScore(), 700);
    avatar.setScore(INT32_MAX - 5);
    avatar.changeScore(100);
    EXPECT_EQ(avatar.getScore(), INT32_MAX);
}

TEST_F(LogicAvatarRules, BattleChestDraw)
{
    // Entries: chests 3, 4, 5, 7 with chances 600, 300, 90, 10; entry 2 from
    // 300 trophies, entry 3 from 1000.
    avatar.setBattleWinCount(6);
    avatar.setScore(299);
    // At 299 trophies entry 2 is still locked. The draw lands on it and yields chest 3 instead,
    // yet still uses up one of its draws.
    EXPECT_EQ(avatar.drawBattleChestType(1), 3);
    // The empty bag was refilled, then entry 2 lost one draw.
    EXPECT_EQ(avatar.getResourceCount(LogicAvatar::CHEST_BAG_LOW), (600 << 16) | 300);
    // Each word packs two entries, the earlier one in the upper half. Entry 2 went from 90 to 89,
    // and the lower half stays 0.
    EXPECT_EQ(avatar.getResourceCount(LogicAvatar::CHEST_BAG_HIGH), 89 << 16);
    avatar.setScore(300);
    for (int32_t seed = 0; seed < 20; ++seed) {
        EXPECT_EQ(avatar.drawBattleChestType(seed), 5) << seed;
    }

    // The whole cycle over seeds 0..999 at 1200 trophies (entry 3 looping).
    LogicClientAvatar cycle;
    cycle.setScore(1200);
    statictest::Digest digest;
    int32_t counts[8] = {};
    for (int32_t seed = 0; seed < 1000; ++seed) {
        const int32_t type = cycle.drawBattleChestType(seed);
        // The mask keeps the index within the eight counters whatever type comes back; chest types
        // 3 to 7 pass through unchanged.
        ++counts[type & 7];
        digest.add(type);
        digest.add(cycle.getResourceCount(LogicAvatar::CHEST_BAG_LOW));
        digest.add(cycle.getResourceCount(LogicAvatar::CHEST_BAG_HIGH));
        digest.add(cycle.getResourceCount(LogicAvatar::CHEST_LOOP));
    }
    EXPECT_GT(counts[3], counts[4]);
    EXPECT_GT(counts[4], counts[5]);
    EXPECT_GT(counts[7], 0);
    // The digest takes in the type and all three stored words after each draw, so a change in the
    // draw sequence or in the bag state shows up here. It also depends on the chances in the
    // sample tables.
    EXPECT_EQ(digest.value(), 1049243708u);
}

TEST_F(LogicAvatarRules, ModifierAppliesServerOrders)
{
    LogicAvatarModifier modifier(&avatar);
    // This gold is free and the next 50 is paid, so the avatar holds 150 in total, 100 of it free.
    avatar.addGold(100, 0, false);
    avatar.commodityCountChangeHelper(0, LogicAvatar::GOLD, 50, 0); // paid gold
    listener->calls.clear();
    modifier.spendGold(7, 120, 2);
    EXPECT_EQ(avatar.getGold(), 30);
    EXPECT_EQ(avatar.getFreeGold(), 30);
    // Paid gold goes first: the 120 spent takes all 50 paid and 70 free, which are the 120 and 70
    // in this line. That leaves 30, all free.
    EXPECT_EQ(listener->named("goldSpent"), std::vector<std::string>{"goldSpent 7 5000001 0 120 70 2"});

    modifier.purchaseDiamonds(1, 2, 500);
    EXPECT_EQ(avatar.getDiamonds(), 500);
    // Purchased diamonds are paid ones, so the free count stays 0.
    EXPECT_EQ(avatar.getFreeDiamonds(), 0);
    EXPECT_EQ(avatar.getSpenderTier(), 1);

    modifier.setAlliance(new LogicLong(3, 4), String("clan"), 12, 2);
    EXPECT_TRUE(avatar.isInAlliance());
    const LogicLong other(3, 5);
    // An order to leave a different alliance is ignored; the id must match the current one.
    modifier.leaveAlliance(&other);
    EXPECT_TRUE(avatar.isInAlliance());
    const LogicLong same(3, 4);
    modifier.leaveAlliance(&same);
    EXPECT_FALSE(avatar.isInAlliance());
    EXPECT_EQ(avatar.getAllianceBadge(), -1);
    modifier.notify(42);
    EXPECT_EQ(listener->named("allianceJoined"), std::vector<std::string>{"allianceJoined clan 3 4 12 2"});
    EXPECT_EQ(listener->calls.back(), "modifierNotified 42");

    // An id object is present here, but the value 0, -1 doesn't count as membership.
    avatar.setAllianceId(new LogicLong(0, -1));
    EXPECT_FALSE(avatar.isInAlliance());

    modifier.setName(String("Ferro"), 1, 3);
    EXPECT_STREQ(avatar.getName().c_str(), "Ferro");
    EXPECT_TRUE(avatar.isNameSetByUser());
    // A name the wire decoder would refuse is refused where it enters.
    EXPECT_FALSE(avatar.setName(String(std::string(201, 'n').c_str())));
    EXPECT_STREQ(avatar.getName().c_str(), "Ferro");

    // destruct frees everything once; only destruction may follow.
    auto* gone = new LogicClientAvatar();
    gone->setAllianceId(new LogicLong(1, 1));
    gone->setCommodityCount(2, 7, 7);
    // destruct must also reset the pointers it frees, because the delete below runs the destructor
    // on the same object.
    gone->destruct();
    EXPECT_EQ(gone->getChangeListener(), nullptr);
    EXPECT_EQ(gone->getAllianceId(), nullptr);
    delete gone;

    // The caller owns the avatar it gets back, so the unique_ptr deletes it. Its starting gold is
    // entirely free gold.
    std::unique_ptr<LogicClientAvatar> fresh(LogicClientAvatar::createNewAvatar());
    EXPECT_EQ(fresh->getDiamonds(), 50);
    EXPECT_EQ(fresh->getGold(), 100);
    EXPECT_EQ(fresh->getFreeGold(), 100);
    EXPECT_EQ(fresh->getArena(), 0);
    EXPECT_EQ(fresh->getExpLevel(), 1);
}
