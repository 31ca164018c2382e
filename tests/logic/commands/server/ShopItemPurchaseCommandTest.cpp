// The store pack delivery (221) on a sample home: refusals in order, check
// only, a starter pack's gold, diamonds and chest, a pack already held.

#include "support/HomeFixture.h"
#include "support/logic/CommandTestSupport.h"

#include "logic/chests/LogicChest.h"
#include "logic/commands/server/LogicShopItemPurchaseCommand.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopItemInfo.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kStarterPack0 = 1022;  // gold pouch, wooden chest, gem pack 0
constexpr int32_t kValuePack0 = 1025;    // gold bucket, cards, giant chest
constexpr int32_t kGoldPouch = 1001;     // not a pack

// Adds two steps to the sample home: placing a pack on offer and delivering one. The home, the
// avatar and the avatar's listener come from the base fixture.
class ShopItemPurchase : public hometest::HomeTest {
protected:
    // Makes the pack the day's offer.
    void offer(int32_t type, int32_t id, int32_t spell, int32_t countMin)
    {
        // This object stays with the test and is deleted after the call, so the shop must not hold
        // on to it.
        LogicShopItemInfo* info = LogicShopItemInfo::create(type);
        info->setId(id);
        info->setSpellId(spell);
        // Equal lower and upper bounds leave no choice for the number of cards.
        info->setSpellCountMin(countMin);
        info->setSpellCountMax(countMin);
        // The current cycle items are handed back unchanged, so only the offer is replaced.
        home->setShopItems(home->getShop()->getCycleItems(), info);
        delete info;
    }

    // Builds a new command for each delivery, so nothing is carried over between calls except what
    // the home and the avatar keep. Returns the command's result code.
    int32_t run(LogicRealtimeListener* level, int32_t id, int32_t mode, bool giveDiamonds = true)
    {
        LogicShopItemPurchaseCommand command;
        command.setShopItemId(id);
        command.setText(new String("receipt"));
        command.setGiveDiamonds(giveDiamonds);
        return command.execute(level, mode);
    }
};

} // namespace

// The codes are 101 for the id -1, 100 for an item that is not a pack, 1 without an avatar and 2
// for a level that is not a home. Mode 1 accepts the pack with 0 but delivers nothing.
TEST_F(ShopItemPurchase, RefusalsInOrderAndCheckOnlyChangeNothing)
{
    commandtest::AvatarLevel noHome;
    commandtest::AvatarLevel noAvatar;
    noAvatar.hasAvatar = false;
    // The offer is placed before the bytes are taken, since it changes the home itself.
    offer(LogicShopItemInfo::TYPE_STARTER_PACK, kStarterPack0, -1, 0);
    const hometest::HomeBytes before = hometest::encodeHome(*home);
    // The diamonds are compared on their own, next to the bytes of the home.
    const int32_t diamonds = avatar->getDiamonds();
    EXPECT_EQ(run(home.get(), -1, 3), 101);
    EXPECT_EQ(run(home.get(), kGoldPouch, 3), 100);
    EXPECT_EQ(run(&noAvatar, kStarterPack0, 3), 1);
    EXPECT_EQ(run(&noHome, kStarterPack0, 3), 2);
    EXPECT_EQ(run(home.get(), kStarterPack0, 1), 0);
    EXPECT_EQ(hometest::encodeHome(*home), before);
    EXPECT_EQ(avatar->getDiamonds(), diamonds);
}

// Three deliveries of one pack: the first gives everything, the second only 80 diamonds, the third
// nothing because the diamonds are withheld. All of them return 0, so the code alone does not tell
// what was given.
TEST_F(ShopItemPurchase, StarterPackPaysOnceThenOnlyItsDiamonds)
{
    offer(LogicShopItemInfo::TYPE_STARTER_PACK, kStarterPack0, -1, 0);
    const int32_t gold = avatar->getGold();
    const int32_t diamonds = avatar->getDiamonds();
    ASSERT_EQ(run(home.get(), kStarterPack0, 3), 0);
    EXPECT_EQ(avatar->getGold(), gold + 1000);
    EXPECT_EQ(avatar->getDiamonds(), diamonds + 80);
    EXPECT_EQ(avatar->getDiamondsPurchased(), 80);
    EXPECT_TRUE(home->getShop()->isStarterPackPurchased(kStarterPack0));
    const LogicChest* chest = home->getClientHome()->getPurchasedChest();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getDataId(), 7);
    EXPECT_EQ(chest->getType(), 3);
    EXPECT_EQ(chest->getSource(), 7);
    // The fourth number is 1 when the pack's content was given and 0 when it was already held; the
    // last one is the pack's id.
    EXPECT_EQ(avatarListener->named("diamondsPurchased"),
              (std::vector<std::string>{"diamondsPurchased 29 7 80 1 1022"}));

    // Bought before: held, so the diamonds alone come again.
    home->getClientHome()->deletePurchasedChest();
    // Without this, the first report would still be in the list when the second is compared.
    avatarListener->calls.clear();
    ASSERT_EQ(run(home.get(), kStarterPack0, 3), 0);
    EXPECT_EQ(avatar->getGold(), gold + 1000);
    // The diamonds are added a second time, 80 + 80, while the gold stays at the one payment of
    // 1000.
    EXPECT_EQ(avatar->getDiamonds(), diamonds + 160);
    EXPECT_EQ(home->getClientHome()->getPurchasedChest(), nullptr);
    EXPECT_EQ(avatarListener->named("diamondsPurchased"),
              (std::vector<std::string>{"diamondsPurchased 29 7 80 0 1022"}));

    // The store may withhold the diamonds.
    ASSERT_EQ(run(home.get(), kStarterPack0, 3, false), 0);
    EXPECT_EQ(avatar->getDiamonds(), diamonds + 160);
}

TEST_F(ShopItemPurchase, OfferPackGivesGoldAndAChestWithItsCards)
{
    // The offer names card 12 with a count fixed at 5.
    offer(LogicShopItemInfo::TYPE_SPECIAL_OFFER_PACK, kValuePack0, 12, 5);
    const int32_t gold = avatar->getGold();
    ASSERT_EQ(run(home.get(), kValuePack0, 3), 0);
    EXPECT_EQ(avatar->getGold(), gold + 10000);
    const LogicChest* chest = home->getClientHome()->getPurchasedChest();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getDataId(), 11);
    EXPECT_EQ(chest->getType(), 6);
    EXPECT_EQ(chest->getSource(), 13);
    // The day's offer is now sold out: a second delivery gives nothing.
    home->getClientHome()->deletePurchasedChest();
    // A sold-out offer is not refused: the command returns 0, but the gold stays the same and no
    // new chest appears.
    ASSERT_EQ(run(home.get(), kValuePack0, 3), 0);
    EXPECT_EQ(avatar->getGold(), gold + 10000);
    EXPECT_EQ(home->getClientHome()->getPurchasedChest(), nullptr);
}
