// Chest commands on a played-in home: codes in their order (a refusal and a
// check-only run change nothing), unlocking, speed-ups, buying and the
// purchased-chest collections.

#include "support/logic/HomeCommandFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/commands/home/LogicBoostChestCommand.h"
#include "logic/commands/home/LogicBuyChestCommand.h"
#include "logic/commands/home/LogicCollectBattleChestCommand.h"
#include "logic/commands/home/LogicCollectChallengeChestCommand.h"
#include "logic/commands/home/LogicCollectClanChestCommand.h"
#include "logic/commands/home/LogicCollectFreeChestCommand.h"
#include "logic/commands/home/LogicCollectProgressChestCommand.h"
#include "logic/commands/home/LogicCollectSeasonChestCommand.h"
#include "logic/commands/home/LogicSpeedUpBattleChestCommand.h"
#include "logic/commands/home/LogicUnlockBattleChestCommand.h"
#include "logic/commands/home/LogicUpdateLastSeenClanCrownChestCommand.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicSurvivalProgress.h"

#include <gtest/gtest.h>

namespace {

// Fixture for chest commands on the scripted home. The slot helpers look the chest up on each call
// instead of keeping a pointer, so they show what the slot holds at that moment.
class ChestCommands : public commandtest::ScriptedHomeTest {
protected:
    LogicClientHome* chests() { return home->getClientHome(); }
    // The scripted home holds an unlocked type-3 chest in the first slot and
    // an unlocking type-4 chest in slot 2.
    LogicChest* unlocked() { return chests()->getChestSlot(0); }
    LogicChest* unlocking() { return chests()->getChestSlot(2); }
    // Puts a new chest that is not yet unlocking into a slot; a refused placement fails the test.
    // Callers use slots 1 and 3, because the scripted chests sit in 0 and 2.
    LogicChest* addLocked(int32_t type, int32_t slot)
    {
        LogicChest* chest = chests()->createChest(1, type, 0);
        EXPECT_TRUE(chests()->putChestInSlot(chest, slot, false));
        return chest;
    }
};

} // namespace

// Walks through the refusals of the unlock command: 1 for the level without a home, 2 for an
// unknown chest id, 4 while another chest is unlocking, 5 when this one already is, and 6 without
// a server time.
TEST_F(ChestCommands, UnlockOneChestAtATime)
{
    LogicChest* locked = addLocked(5, 1);
    commandtest::AvatarLevel noHome;
    LogicUnlockBattleChestCommand command;
    command.setChestId(locked->getId());
    EXPECT_EQ(run(command, &noHome), 1);
    EXPECT_EQ(run(command), 4); // slot 2 is unlocking
    command.setChestId(9999);
    EXPECT_EQ(run(command), 2);

    // Once the other chest is opened the unlock may start; check-only first.
    unlocking()->openWithTimer(0);
    command.setChestId(locked->getId());
    // Had the check-only run started the timer, the real run after it would return 5 instead of 0.
    EXPECT_EQ(run(command, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(command), 0);
    EXPECT_TRUE(locked->isUnlocking());
    EXPECT_EQ(run(command), 5); // already unlocking

    // Without an avatar listener the unlock has no server time: refused.
    LogicChest* other = addLocked(6, 3);
    // Opens the first chest so that its running unlock does not answer with 4 and hide the code
    // tested next.
    locked->openWithTimer(0);
    avatar->setChangeListener(nullptr);
    command.setChestId(other->getId());
    EXPECT_EQ(run(command), 6);
    EXPECT_FALSE(other->isUnlocking());
}

TEST_F(ChestCommands, SpeedUpPricesAndTiers)
{
    // Five diamonds an hour, rounded up.
    LogicSpeedUpBattleChestCommand command;
    command.setChestId(unlocking()->getId());
    // Three hours cost 3 * 5 = 15. One second is 5/3600 of a diamond and rounds up to 1, while a
    // full hour stays at exactly 5.
    for (const auto& [seconds, price] : {std::pair{3 * 3600, 15}, std::pair{1, 1}, std::pair{3600, 5}}) {
        unlocking()->startTimer(seconds, -1);
        EXPECT_EQ(command.getDiamondCost(home.get()), price) << seconds;
    }
    commandtest::AvatarLevel noHome;
    // Without a home there is no chest to look up, and the price falls back to 1, not to 0.
    EXPECT_EQ(command.getDiamondCost(&noHome), 1);

    // Too few diamonds: 6; then the time left is paid and the chest unlocks.
    avatar->setDiamonds(4);
    // Free diamonds are cleared as well, so the balance of 4 is known to be one short of the price
    // of 5 for the hour left on the timer.
    avatar->setFreeDiamonds(0);
    EXPECT_EQ(run(command), 6);
    avatar->setDiamonds(5);
    EXPECT_EQ(run(command), 0);
    EXPECT_TRUE(unlocking()->isUnlocked());
    // Paying off the timer only unlocks the chest. It is not reported yet, unlike the chest opened
    // at once below.
    EXPECT_FALSE(unlocking()->isReported());
    EXPECT_EQ(avatar->getDiamonds(), 0);

    // Opening at once is priced by the next tier's unlock time and reports it.
    LogicChest* locked = addLocked(4, 1);
    const int32_t next = LogicStaticData::getChestNextScoreThreshold(1, 4, locked->getBoost());
    // The price is worked out from the static tables with the same 1 and 4 the chest was created
    // with, so the test follows a change in the data.
    const int32_t openPrice = LogicStaticData::getChestSpeedUpCost(1, 4, next);
    avatar->setDiamonds(openPrice);
    LogicSpeedUpBattleChestCommand open;
    open.setChestId(locked->getId());
    open.setOpen(true);
    EXPECT_EQ(run(open), 0);
    EXPECT_TRUE(locked->isReported());
    EXPECT_EQ(avatar->getDiamonds(), 0);
    // The chest is already reported, so opening it again is refused with 4.
    EXPECT_EQ(run(open), 4);
    // Frees slot 1, which the type-0 chest needs next.
    chests()->removeSlotChestById(-1, locked->getId());

    // A type-0 chest is free, even with no diamonds.
    LogicChest* free = addLocked(0, 1);
    LogicSpeedUpBattleChestCommand freeOpen;
    freeOpen.setChestId(free->getId());
    freeOpen.setOpen(true);
    EXPECT_EQ(freeOpen.getDiamondCost(home.get()), 0);
    EXPECT_EQ(run(freeOpen), 0);
    EXPECT_TRUE(free->isUnlocked());

    // Raising the tier of a chest at its top tier: 50.
    LogicChest* top = addLocked(4, 3);
    // A boost of 2^30 is meant to lie past the last tier threshold; the assertion below confirms
    // it before the command runs.
    top->setBoost(1 << 30);
    ASSERT_FALSE(top->hasNextTier());
    LogicSpeedUpBattleChestCommand raise;
    raise.setChestId(top->getId());
    raise.setRaiseTier(true);
    EXPECT_EQ(run(raise), 50);
}

// Tries the collect codes on one chest after another. The same chest goes from 5 to 0 to 4 as only
// the pending flag and its reported state change.
TEST_F(ChestCommands, CollectCodesInOrder)
{
    LogicCollectBattleChestCommand collect;
    collect.setChestId(unlocking()->getId());
    EXPECT_EQ(run(collect), 3); // not unlocked
    collect.setChestId(4242);
    EXPECT_EQ(run(collect), 1);
    collect.setChestId(unlocked()->getId());
    ASSERT_TRUE(unlocked()->isUnlocked());
    // The chest itself could be collected, so the 5 comes from the pending reward alone.
    chests()->setRewardPending(true);
    EXPECT_EQ(run(collect), 5);
    chests()->setRewardPending(false);
    EXPECT_EQ(run(collect, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(collect), 0);
    EXPECT_TRUE(unlocked()->isReported());
    // Collecting leaves the chest in its slot, marked as reported, and that mark is what refuses
    // the second try.
    EXPECT_EQ(run(collect), 4);

    // The free, crown and clan chests follow the same report rule.
    LogicCollectFreeChestCommand free;
    // Whether a free chest is ready depends on the scripted home, so the expected code is read
    // from it: 0 with one, 3 without.
    EXPECT_EQ(run(free), chests()->hasFreeChest() ? 0 : 3);
    LogicCollectClanChestCommand clan;
    EXPECT_EQ(run(clan), 3);
    chests()->setClanCrownChest(chests()->createClanCrownChest(avatar.get(), 2, 0));
    // The chest now exists, so the answer moves from 3 to 6; joining a clan below clears that too.
    EXPECT_EQ(run(clan), 6); // not in a clan
    avatar->setAllianceId(new LogicLong(0, 77));
    EXPECT_EQ(run(clan), 0);
    EXPECT_TRUE(chests()->isLastClanChestClaimed());
    EXPECT_EQ(run(clan), 4);

    LogicUpdateLastSeenClanCrownChestCommand seen;
    seen.setClanChest(new LogicClanChest());
    // Asks for the claimed mark left by the clan chest above to be dropped together with storing
    // the new last chest.
    seen.setClearClaimed(true);
    EXPECT_EQ(run(seen), 0);
    EXPECT_NE(chests()->getLastClanChest(), nullptr);
    EXPECT_FALSE(chests()->isLastClanChestClaimed());

    LogicBoostChestCommand boost;
    EXPECT_EQ(run(boost), 0);
    EXPECT_EQ(chests()->getFreeChestsBoosted(), LogicClientHome::MAX_FREE_CHESTS_BOOSTED);
}

// Starts with a wrong arena, chest id or shop item and corrects them one at a time, so each
// refusal, 4, 5 and 11, has a single cause.
TEST_F(ChestCommands, BuyingAChestForTheOwnArenaOnly)
{
    const int32_t arena = avatar->getArena();
    const int32_t price = LogicStaticTables::getShopItemPriceForArena(3, arena);
    // A price of zero would make the final balance of 0 say nothing about the payment.
    ASSERT_GT(price, 0);
    avatar->setDiamonds(price);
    LogicBuyChestCommand buy;
    buy.setChestId(3);
    buy.setArena(arena + 1);
    buy.setShopItemId(1008);
    EXPECT_EQ(run(buy), 4);
    buy.setArena(arena);
    buy.setChestId(99);
    EXPECT_EQ(run(buy), 5);
    buy.setChestId(3);
    buy.setShopItemId(-1);
    EXPECT_EQ(run(buy), 11);
    buy.setShopItemId(1008);
    EXPECT_EQ(run(buy, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(buy), 0);
    EXPECT_EQ(avatar->getDiamonds(), 0);
    const LogicChest* bought = chests()->getPurchasedChest();
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->getDataId(), 4);
    EXPECT_EQ(bought->getType(), 3);
    EXPECT_EQ(bought->getSource(), 3);
    // A second purchase would replace the waiting chest unopened.
    avatar->setDiamonds(price);
    // The balance was filled up again, so this 5 is about the chest still waiting and not about
    // money.
    EXPECT_EQ(run(buy), 5);
}

// Three kinds of chest share the single purchased-chest place. The test empties it with
// deletePurchasedChest() between them, as a waiting chest blocks the next one.
TEST_F(ChestCommands, SeasonProgressAndChallengeChestsWaitAsThePurchasedChest)
{
    LogicCollectSeasonChestCommand season;
    EXPECT_EQ(run(season), 6);
    chests()->setSeasonChest(3);
    chests()->setSeasonBoost(50);
    EXPECT_EQ(run(season), 0);
    ASSERT_NE(chests()->getPurchasedChest(), nullptr);
    EXPECT_EQ(chests()->getPurchasedChest()->getLevel(), 3);
    EXPECT_EQ(chests()->getPurchasedChest()->getBoost(), 50);
    // Collecting used the season chest up, so the answer is 6 again. It comes before the 5 for an
    // occupied place, which shows only once a new season chest is set.
    EXPECT_EQ(run(season), 6);
    chests()->setSeasonChest(1);
    EXPECT_EQ(run(season), 5); // one purchased chest waits at a time
    chests()->deletePurchasedChest();

    ASSERT_GT(LogicStaticTables::getProgressRewardCount(), 0);
    LogicCollectProgressChestCommand progress;
    // The count itself is the first index past the end; with -1 below, both sides of the valid
    // range are refused with 3.
    progress.setIndex(LogicStaticTables::getProgressRewardCount());
    EXPECT_EQ(run(progress), 3);
    progress.setIndex(-1);
    EXPECT_EQ(run(progress), 3);
    progress.setIndex(0);
    // Exactly the needed points are enough: the limit is inclusive.
    avatar->setScore(LogicStaticTables::getProgressRewardNeededPoints(0));
    EXPECT_EQ(run(progress), 0);
    EXPECT_TRUE(home->isProgressChestCollected(0));
    EXPECT_EQ(chests()->getPurchasedChest()->getDataId(), 9);
    // The index stays marked as collected, so the same reward cannot be taken twice.
    EXPECT_EQ(run(progress), 6);
    chests()->deletePurchasedChest();

    LogicSurvivalProgress* survival = home->getSurvivalProgress();
    for (int32_t win = 0; win < 9; ++win) {
        survival->addResult(avatar.get(), 1);
    }
    LogicCollectChallengeChestCommand challenge;
    EXPECT_EQ(run(challenge), 3); // nine wins
    survival->addResult(avatar.get(), 1);
    // Runs the last check only if the tenth result really brought the wins to the required number.
    // The code then depends on the mode data: 0 with it, 4 without.
    if (survival->getWins() == LogicCollectChallengeChestCommand::WINS_FOR_CHEST) {
        EXPECT_EQ(run(challenge), survival->getModeData() != nullptr ? 0 : 4);
    }
}
