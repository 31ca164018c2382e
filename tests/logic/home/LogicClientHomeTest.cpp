/*
 * Checks the rules by which a home hands out and keeps chests: free chests on a timer, star chests
 * made from crowns, chests in slots, and purchased ones. Time moves either tick by tick or through
 * fastForward, and the tests use both because the timers must agree either way. Most chests appear
 * as a side effect of a tick, so a test sets up the cause, ticks the home and then looks at the
 * chest, its timer and the listeners' reports. Collecting a chest is what lets the next one of its
 * kind come.
 */
#include "support/HomeFixture.h"

#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests count on 20 ticks to the second, which is what makes the one-second step after 14399
// seconds end the timer exactly.
constexpr int32_t kTicksPerSecond = 20;

class LogicClientHomeRules : public hometest::HomeTest {
protected:
    LogicClientHome& chests() { return *home->getClientHome(); }
    // Runs every single tick, so it is meant for short spans; hours are skipped with fastForward.
    void tickSeconds(int32_t seconds)
    {
        for (int32_t i = 0; i < seconds * kTicksPerSecond; ++i) {
            home->tick();
        }
    }
};

} // namespace

TEST_F(LogicClientHomeRules, FreeChestComesAtOnceThenEveryFourHoursAfterCollection)
{
    home->tick();
    ASSERT_TRUE(chests().hasFreeChest());
    EXPECT_EQ(chests().getFreeChest()->getType(), 1);
    EXPECT_EQ(avatarListener->named("freeChestCreated").size(), 1u);
    // Uncollected, it blocks the next one whatever the time.
    tickSeconds(10);
    EXPECT_EQ(avatarListener->named("freeChestCreated").size(), 1u);

    chests().collectFreeChest(-1);
    EXPECT_EQ(chests().getFreeChestCount(), 1);
    // Collecting with no chest there counts nothing.
    chests().collectFreeChest(-1);
    EXPECT_EQ(chests().getFreeChestCount(), 1);
    // The four-hour timer starts with the tick after the collection, so this tick has to come
    // before the time is read.
    home->tick();
    EXPECT_FALSE(chests().hasFreeChest());
    EXPECT_EQ(chests().getFreeChestTimer().getRemainingSeconds(), 14400);
    // Stops one second short of 14400 to show that the chest does not come early; the single
    // second that follows brings it.
    home->fastForward(14399, -1);
    EXPECT_FALSE(chests().hasFreeChest());
    tickSeconds(1);
    EXPECT_TRUE(chests().hasFreeChest());
    EXPECT_EQ(chests().getFreeChestState(), 1); // the next timer runs
}

TEST_F(LogicClientHomeRules, FastForwardCreatesTheFreeChestAndKeepsTheRest)
{
    home->tick();
    chests().collectFreeChest(-1);
    home->tick();
    home->fastForward(14400 - 1000, -1); // 1000 s left
    home->fastForward(15000, -1);
    ASSERT_TRUE(chests().hasFreeChest());
    // Of the 15000 seconds, 1000 finish the running timer and the other 14000 count towards the
    // next one, which leaves 14400 - 14000 = 400.
    EXPECT_EQ(chests().getFreeChestTimer().getRemainingSeconds(), 400);
}

// With a count of 1 already stored and a limit of 3, the first two chests come with a boost of 100
// and the third with none.
TEST_F(LogicClientHomeRules, BoostedFreeChestsAreCountedDown)
{
    hometest::OwnedHome loaded = hometest::loadHome(R"({"chests": {"free_chest_cnt": 1, "free_chests_boosted": 3}})");
    loaded->setAvatar(avatar.get());
    std::vector<int32_t> boosts;
    for (int32_t i = 0; i < 3; ++i) {
        loaded->fastForward(14400, -1);
        boosts.push_back(loaded->getClientHome()->getFreeChest()->getBoost());
        // Collected in each round, because a waiting chest would block the next.
        loaded->getClientHome()->collectFreeChest(-1);
    }
    EXPECT_EQ(boosts, (std::vector<int32_t>{100, 100, 0}));
}

TEST_F(LogicClientHomeRules, CrownsMakeStarChests)
{
    // Timer ended: 12 crowns make a star chest and leave 2 (arena 0 keeps no crowns).
    avatar->setArena(1);
    avatar->setCrownCount(12);
    // The first tick turns the avatar's crowns into stars, and the second turns ten of the twelve
    // stars into a chest. That is why the full 12 can be seen in between.
    home->tick();
    EXPECT_EQ(chests().getStarCount(), 12);
    home->tick();
    ASSERT_TRUE(chests().hasStarChest());
    EXPECT_EQ(chests().getStarCount(), 2);
    EXPECT_EQ(avatarListener->named("crownChestCreated").size(), 1u);

    // No crowns while the chest waits; collecting it starts the 24-hour timer.
    chests().addStars(avatar.get(), 3);
    EXPECT_EQ(chests().getStarCount(), 2);
    chests().collectStarChest(avatar.get(), -1);
    EXPECT_EQ(chests().getStarTimerSeconds(), 86400);
    // 2 + 20 would be 22, but the count stops at 10, exactly enough for one chest, so the next
    // tick leaves 0.
    chests().addStars(avatar.get(), 20); // capped while the timer runs
    EXPECT_EQ(chests().getStarCount(), 10);
    home->tick();
    ASSERT_TRUE(chests().hasStarChest());
    EXPECT_EQ(chests().getStarCount(), 0);

    // Collected while the timer runs: cooldown, no crowns until it restarts.
    chests().collectStarChest(avatar.get(), -1);
    EXPECT_TRUE(chests().isStarCooldown());
    chests().addStars(avatar.get(), 1);
    EXPECT_EQ(chests().getStarCount(), 0);
    // A whole day ends the cooldown and starts a new timer at its full length, after which stars
    // count again.
    home->fastForward(86400, -1);
    EXPECT_FALSE(chests().isStarCooldown());
    EXPECT_EQ(chests().getStarTimerSeconds(), 86400);
    chests().addStars(avatar.get(), 1);
    EXPECT_EQ(chests().getStarCount(), 1);
}

// A refused chest stays with the caller, while an accepted one belongs to its slot. The fifth
// chest is refused first and placed later, so the same pointer is used for both.
TEST_F(LogicClientHomeRules, SlotsRefuseRatherThanLoseChests)
{
    for (int32_t i = 0; i < 4; ++i) {
        // Slot -1 means any free slot, and the chests fill slots 0 to 3 in order.
        ASSERT_TRUE(chests().putChestInSlot(chests().createChest(1, i == 0 ? 0 : 4, 0), -1, true));
    }
    EXPECT_TRUE(chests().getChestSlot(0)->isUnlocked()); // type 0 opens for free
    EXPECT_FALSE(chests().getChestSlot(1)->isUnlocked());
    EXPECT_FALSE(chests().hasFreeSlot());
    LogicChest* fifth = chests().createChest(1, 4, 0);
    EXPECT_FALSE(chests().putChestInSlot(fifth, -1, true));
    chests().removeSlotChestById(-1, chests().getChestSlot(2)->getId());
    LogicChest* taken = chests().createChest(1, 4, 0);
    EXPECT_FALSE(chests().putChestInSlot(taken, 1, false)); // occupied
    // Valid slots end at 3.
    EXPECT_FALSE(chests().putChestInSlot(taken, 4, false)); // no such slot
    EXPECT_TRUE(chests().putChestInSlot(fifth, -1, false));
    EXPECT_EQ(fifth->getSlot(), 2);
    // This chest was refused twice, so the test still has to free it. The fifth one must not be
    // deleted, as it now lies in slot 2.
    delete taken;

    // One chest unlocks at a time. While it does, the waiting count is 0 although slots 2 and 3
    // hold locked chests; it becomes 2 once the unlocking has ended.
    chests().getChestSlot(1)->startUnlocking(-1);
    EXPECT_FALSE(chests().hasFreeWorker());
    EXPECT_EQ(chests().getUnlockingChestCount(), 1);
    EXPECT_EQ(chests().getWaitingChestCount(), 0);
    home->fastForward(chests().getChestSlot(1)->getRemainingUnlockSeconds(), -1);
    EXPECT_TRUE(chests().getChestSlot(1)->isUnlocked());
    EXPECT_EQ(chests().getUnlockedChestCount(), 2);
    EXPECT_EQ(chests().getWaitingChestCount(), 2);
}

TEST_F(LogicClientHomeRules, PurchasedChestsCarryTheirCardAndAreReported)
{
    struct Recorder : LogicHomeChangeListener {
        void chestChanged(LogicChest*, int32_t reason) override { reasons.push_back(reason); }
        std::vector<int32_t> reasons;
    };
    auto* recorder = new Recorder();
    home->setChangeListener(recorder);
    // Puts 3 in the upper and 17 in the lower 32 bits. The first number is widened before the
    // shift, since shifting a 32-bit int by 32 is undefined.
    const int64_t reward = (int64_t{3} << 32) | 17;
    chests().chestPurchased(recorder, 5, 2, 0, 0, 9, 4, reward, 200);
    LogicChest* bought = chests().getPurchasedChest();
    ASSERT_TRUE(bought != nullptr);
    EXPECT_EQ(bought->getBoost(), 200);
    EXPECT_EQ(bought->getSource(), 4);
    ASSERT_TRUE(bought->getSpells() != nullptr);
    EXPECT_EQ(bought->getSpells()->size(), 1);
    // Takes the place of the chest bought before. It has no cards, which may show as a missing
    // list or as an empty one.
    chests().chestPurchasedWithoutCards(recorder, 5, 2, 0, 0, 7, 4, 0);
    EXPECT_TRUE(chests().getPurchasedChest()->getSpells() == nullptr ||
                chests().getPurchasedChest()->getSpells()->size() == 0);
    EXPECT_EQ(recorder->reasons, (std::vector<int32_t>{9, 7}));
    // A decoded, not yet reported chest is reported by the next tick.
    chests().getPurchasedChest()->setReported(false);
    home->tick();
    EXPECT_EQ(recorder->reasons.back(), 7);
}

TEST_F(LogicClientHomeRules, JsonRestoresTheRunningIdAndDropsBadSlots)
{
    hometest::OwnedHome loaded = hometest::loadHome(R"({"chests": {"running_chest": 2, "slots": [
        {"d": 1, "ty": 4, "id": 6, "slot": 1}, {"d": 1, "ty": 4, "id": 7, "slot": 1},
        {"d": 1, "ty": 4, "id": 8, "slot": 9}]}})");
    LogicClientHome* loadedChests = loaded->getClientHome();
    // Of three stored chests one remains: the second asks for the occupied slot 1 and the third
    // for slot 9, which does not exist.
    EXPECT_EQ(loadedChests->getOccupiedSlotCount(), 1);
    // The stored running id of 2 is behind the kept chest's id of 6, so it is raised to 6.
    // Otherwise new chests could repeat an id in use; the next one gets 7.
    EXPECT_EQ(loadedChests->getRunningChestId(), 6);
    // This chest is not put into a slot, so the test owns it.
    std::unique_ptr<LogicChest> next(loadedChests->createChest(1, 4, 0));
    EXPECT_EQ(next->getId(), 7);
}

namespace {

// A crown earned before the player fell back to arena 0 is taken once: the
// home's clear works in arena 0 too, where no new crown is kept.
TEST_F(LogicClientHomeRules, CrownsTakenInArenaZeroAreTakenOnce)
{
    // The arena is raised first because a crown is only kept outside arena 0; the later fall back
    // to 0 leaves that crown in place.
    avatar->setArena(1);
    avatar->setCrownCount(1);
    avatar->setArena(0);
    avatar->setCrownCount(2); // arena 0 keeps no new crowns
    EXPECT_EQ(avatar->getCrownCount(), 1);
    // Several ticks would turn one crown into several stars if taking it did not clear it on the
    // avatar.
    for (int32_t i = 0; i < 5; ++i) {
        home->tick();
    }
    EXPECT_EQ(avatar->getCrownCount(), 0);
    EXPECT_EQ(chests().getStarCount(), 1);
}

} // namespace
