/*
 * Generates shop days for a fake player and checks what ends up for sale. On an ordinary day
 * generateShop takes an item for each slot from the queue of that slot's kind, refilling a queue
 * that is empty, and then settles card, amount and price from the player's cards, the arena and
 * the static tables. Queues stay in the shop between days, so a result depends on the seed and on
 * the days before it. Several tests swap the static tables, which are global, and the fixture puts
 * the sample back.
 */
#include "support/FakeShopHome.h"
#include "support/RecordingAvatarChangeListener.h"
#include "support/ShopTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/util/LogicRandom.h"
#include "logic/cards/LogicSpell.h"
#include "logic/shop/LogicGameShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class LogicShopGenerationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }
    // Some tests leave changed tables behind, such as a cycle duration of 1, so the sample is
    // restored for whatever runs next.
    void TearDown() override { statictest::loadSample(); }

    // Gives the player units 0, 2 and 5 in the deck and 1 and 4 in the collection, with few cards
    // and low levels. Arena 3 matters to callers: the card price checks look up entries for that
    // arena.
    static void setUpPlayer(FakeShopHome& home, int32_t level)
    {
        home.avatar().setExpLevel(level);
        home.avatar().setArena(3);
        home.putInDeck(0, 0, 1, 1);
        home.putInDeck(1, 2, 1, 1);
        home.putInDeck(2, 5, 0, 0);
        home.addToCollection(1, 2, 0);
        home.addToCollection(4, 1, 0);
    }

    static int32_t queueSize(FakeShopHome& home, int32_t kind)
    {
        return home.shop().getCycle()->getQueue(kind)->size();
    }
};

TEST_F(LogicShopGenerationTest, SlotKindsFollowTheLevelsSlotCount)
{
    // The rows show where slots are added: the level 6 row has a second slot of kind 2, the level
    // 9 row one of kind 4, and level 25 brings nothing more.
    const struct {
        int32_t level;
        std::vector<int32_t> kinds;
    } cases[] = {
        {1, {0, 1, 2}}, {3, {0, 1, 2, 3}}, {6, {0, 1, 2, 2, 3}}, {9, {0, 1, 2, 2, 3, 4}}, {25, {0, 1, 2, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> kinds;
        // Goes one index beyond the largest slot count, where getSlotKind has to answer -1, as it
        // does for slots a lower level lacks.
        for (int32_t i = 0; i < LogicStaticData::getShopCycleSlotCountLevel4() + 1; ++i) {
            if (const int32_t kind = LogicShopCycle::getSlotKind(i, c.level); kind != -1) {
                kinds.push_back(kind);
            }
        }
        EXPECT_EQ(kinds, c.kinds) << c.level;
        FakeShopHome home;
        setUpPlayer(home, c.level);
        home.shop().generateShop(&home, 99, 1);
        EXPECT_EQ(home.shop().getCycleItems().size(), static_cast<int32_t>(c.kinds.size())) << c.level;
    }
    EXPECT_EQ(LogicShopCycle::getSlotKind(-1, 9), -1);

    // With the later shop levels moved out to 99, a level 9 player falls back to the level 1 slot
    // count, here 0, and the day has to come out empty.
    ASSERT_TRUE(shoptest::loadSampleWith([](Json::Value& s) {
        s["Globals"]["Shop"]["ShopLevel1ShopCycleSlotCount"] = 0;
        s["Globals"]["Shop"]["ShopLevel2AvailableAtLevel"] = 99;
        s["Globals"]["Shop"]["ShopLevel3AvailableAtLevel"] = 99;
        s["Globals"]["Shop"]["ShopLevel4AvailableAtLevel"] = 99;
    }));
    FakeShopHome home;
    setUpPlayer(home, 9);
    home.shop().generateShop(&home, 99, 1);
    EXPECT_EQ(home.shop().getCycleItems().size(), 0);
}

TEST_F(LogicShopGenerationTest, SameSeedHomeAndAvatarGiveTheSameDay)
{
    FakeShopHome a;
    FakeShopHome b;
    for (FakeShopHome* home : {&a, &b}) {
        setUpPlayer(*home, 9);
        home->avatar().setCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SCORE, 900);
        home->avatar().setChangeListener(new RecordingAvatarChangeListener());
        // Five days run on one shop, with a repeated and a negative seed among them, so the state
        // carried from day to day is compared too.
        for (int32_t seed : {5, 77, 5, -40000, 123456789}) {
            home->shop().generateShop(home, seed, 2);
        }
    }
    EXPECT_EQ(shoptest::jsonOf(a.shop()), shoptest::jsonOf(b.shop()));
    // Covers the counter ids from the first constant to the second, both included.
    for (int32_t counter = LogicShop::OFFER_DAY; counter <= LogicShop::SPECIAL_OFFER_CHEST_DAY; ++counter) {
        EXPECT_EQ(a.avatar().getResourceCount(counter), b.avatar().getResourceCount(counter));
    }
    // Items are ordered free first, then by diamonds, then cards by rarity and
    // price; every slot index is its place.
    const LogicShopItems& items = a.shop().getCycleItems();
    for (int32_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items.get(i)->getSlotIndex(), i);
        EXPECT_EQ(items.get(i)->getDay(), a.shop().getDayOfYear());
    }
    // The shop seed stays that of the last day, while the running seed is back at 0 once a day is
    // generated.
    EXPECT_EQ(a.shop().getShopSeed(), 123456789);
    EXPECT_EQ(a.shop().getRunningSeed(), 0);
}

TEST_F(LogicShopGenerationTest, GenerationIsReportedBeforeAndAfter)
{
    FakeShopHome home;
    setUpPlayer(home, 9);
    home.avatar().setCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SCORE, 1000);
    auto* listener = new RecordingAvatarChangeListener();
    home.avatar().setChangeListener(listener);
    home.shop().generateShop(&home, 11, 1);
    // Draws a running seed between the two days; the 0 expected after the second shows that a
    // generation starts it anew.
    home.shop().getNextRunningSeed();
    home.shop().generateShop(&home, 12, 2);
    EXPECT_EQ(home.shop().getRunningSeed(), 0);
    // A day need not bring a special offer, and the report then carries -1.
    const int32_t offer = home.shop().getSpecialOffer() != nullptr ? home.shop().getSpecialOffer()->getId() : -1;
    const std::vector<std::string> calls = listener->named("shop");
    // Two reports for each generation. The one before it describes the outgoing day: 0 items and
    // no offer at first, then the 6 items of a level 9 day.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "shopWillRefresh 0 -1");
    // rfind with position 0 is a prefix test, so the value after the 6 is left open.
    EXPECT_EQ(calls[2].rfind("shopWillRefresh 6 ", 0), 0u);
    // Here 12 is the seed of the second day and 1000 the score statistic set above.
    EXPECT_EQ(calls[3], "shopRefreshed 6 " + std::to_string(home.shop().getLastOfferId()) + " " +
                            std::to_string(offer) + " 1 12 6 1000");
}

TEST_F(LogicShopGenerationTest, EpicDayGivesAGiftAndOneNewEpicCardAmongTheKind2Slots)
{
    FakeShopHome home;
    setUpPlayer(home, 9);
    home.shop().generateShop(&home, 31, 1);
    // The sizes are taken after an ordinary day, so the differences below belong to the epic day
    // alone.
    const int32_t before[5] = {queueSize(home, 0), queueSize(home, 1), queueSize(home, 2), queueSize(home, 3),
                               queueSize(home, 4)};
    home.shop().generateShop(&home, 32, LogicStaticData::getShopEpicDayEventWeekdayIndex());
    ASSERT_TRUE(home.shop().isEpicDay());
    // Kinds 0, 3 and 4 and one kind-2 slot take new items; kind 1 and the
    // other kind-2 slot take queued ones.
    const int32_t taken[5] = {0, 1, 1, 0, 0};
    for (int32_t kind = 0; kind < 5; ++kind) {
        const int32_t after = queueSize(home, kind);
        // A queue shrinks by what was taken, unless it was empty and had to be refilled first.
        // With a duration D and one item taken it goes from 0 to D - 1, so before minus after is 1
        // - D.
        EXPECT_EQ(before[kind] - after, before[kind] == 0 ? -LogicStaticData::getShopCycleSlotCycleDuration() + taken[kind]
                                                          : taken[kind])
            << kind;
    }
    int32_t gifts = 0;
    const LogicShopItems& items = home.shop().getCycleItems();
    for (int32_t i = 0; i < items.size(); ++i) {
        if (items.get(i)->getShopItemType() == LogicShopCycleItem::TYPE_EPIC_DAY_GIFT) {
            const auto* gift = static_cast<const LogicShopCycleItem_EpicDayGift*>(items.get(i));
            ++gifts;
            EXPECT_EQ(gift->getAmount(), 1);
            EXPECT_EQ(gift->getCost(), 0);
            EXPECT_EQ(gift->getCurrency(), LogicStaticData::getGoldCurrencyType());
            EXPECT_EQ(LogicStaticData::getUnitRarity(gift->getSpell()), LogicStaticData::getEpicRarity());
            // Free items sort first, so the gift stands at place 0.
            EXPECT_EQ(i, 0);
        }
    }
    EXPECT_EQ(gifts, 1);
}

TEST_F(LogicShopGenerationTest, EpicDayFollowsTheRulesLoadedNow)
{
    FakeShopHome home;
    setUpPlayer(home, 9);
    home.shop().generateShop(&home, 1, 5);
    EXPECT_TRUE(home.shop().isEpicDay());
    // Moves the epic weekday from 5 to 3 under the same shop object. Weekday 5 must stop counting
    // at the next generation, which fails if the shop remembers the old index.
    ASSERT_TRUE(shoptest::loadSampleWith(
        [](Json::Value& s) { s["Globals"]["Shop"]["ShopEpicDayEventWeekdayIndex"] = 3; }));
    home.shop().generateShop(&home, 2, 5);
    EXPECT_FALSE(home.shop().isEpicDay());
    home.shop().generateShop(&home, 3, 3);
    EXPECT_TRUE(home.shop().isEpicDay());
}

TEST_F(LogicShopGenerationTest, DiamondPriceIsRolledOnceOnTheFirstKind3Or4Card)
{
    ASSERT_TRUE(shoptest::loadSampleWith([](Json::Value& s) {
        // With each chance at 100 a roll cannot fail, so the number of diamond cards shows how
        // many rolls were made.
        Json::Value& chances = s["Globals"]["Shop"]["ShopCycleSpellGemChanceForPlayerLevel"];
        for (Json::Value& chance : chances) {
            chance = 100;
        }
    }));
    for (int32_t seed : {1, 2, 3, 4, 5, 6}) {
        FakeShopHome home;
        setUpPlayer(home, 9);
        home.shop().generateShop(&home, seed, 1);
        int32_t gems = 0;
        const LogicShopItems& items = home.shop().getCycleItems();
        for (int32_t i = 0; i < items.size(); ++i) {
            if (items.get(i)->getShopItemType() == LogicShopCycleItem::TYPE_SPELL) {
                gems += static_cast<const LogicShopCycleItem_Spell*>(items.get(i))->isGemPrice() ? 1 : 0;
            }
        }
        // A level 9 day has a slot of kind 3 and one of kind 4, so a roll for each of them could
        // give 2.
        EXPECT_EQ(gems, 1) << seed;
    }
}

TEST_F(LogicShopGenerationTest, Kind0QueueCycleStartsWithASpecialItem)
{
    for (int32_t seed : {1, 7, 1000, -5, 424242}) {
        LogicShopCycle cycle;
        // Needs a seed, a kind and a level but no home, because cards and prices are settled
        // later, when an item's content is generated.
        cycle.generateSlotQueue(seed, 0, 9);
        const LogicShopItems& queue = *cycle.getQueue(0);
        ASSERT_EQ(queue.size(), LogicStaticData::getShopCycleSlotCycleDuration());
        EXPECT_NE(queue.get(0)->getShopItemType(), LogicShopCycleItem::TYPE_SPELL) << seed;
        int32_t specials = 0;
        for (int32_t i = 0; i < queue.size(); ++i) {
            specials += queue.get(i)->getShopItemType() != LogicShopCycleItem::TYPE_SPELL ? 1 : 0;
        }
        // Paid gold, free gold, gems and a free chest.
        EXPECT_EQ(specials, 4) << seed;
    }
    // A single place: the later special items push out the earlier ones
    // after a hundred occupied draws, and none of them leaks.
    ASSERT_TRUE(shoptest::loadSampleWith([](Json::Value& s) { s["Globals"]["Shop"]["ShopCycleSlotCycleDuration"] = 1; }));
    LogicShopCycle cycle;
    cycle.generateSlotQueue(3, 0, 9);
    ASSERT_EQ(cycle.getQueue(0)->size(), 1);
    EXPECT_NE(cycle.getQueue(0)->get(0)->getShopItemType(), LogicShopCycleItem::TYPE_SPELL);
}

TEST_F(LogicShopGenerationTest, CardPickMaySkipOnlyTwoMaxedCards)
{
    FakeShopHome home;
    home.avatar().setArena(0);
    // Every common card of arena 0 owned at its top level.
    int32_t slot = 0;
    for (int32_t unit = 0; unit < LogicStaticData::UNIT_COUNT; ++unit) {
        const LogicUnitData* record = LogicStaticData::getUnit(unit);
        // A common unit of arena 0 left out here might be picked instead and break the check for a
        // maxed card.
        if (record->isPresent() && record->m_rarity == 0 && record->m_availableAtLevel == 0) {
            const int32_t top = LogicStaticData::getUnitMaxLevel(unit);
            // The deck is filled with eight cards first; further ones go to the collection.
            if (slot < 8) {
                home.putInDeck(slot++, unit, 0, top);
            } else {
                home.addToCollection(unit, 0, top);
            }
        }
    }
    // Held by reference, so that its size after the pick shows how much was taken.
    LogicIntArray& queue = home.shop().getShopCycleForRarity(0);
    const int32_t unit = home.shop().pickShopCycleSpell(&home, 0, true);
    ASSERT_NE(unit, -1);
    ASSERT_NE(home.findOwnedSpell(unit), nullptr);
    EXPECT_TRUE(home.findOwnedSpell(unit)->isMaxLevel());
    // Exactly three fitting units were taken from the refilled queue.
    int32_t fitting = 0;
    // The pick filled the empty queue from the shop seed, so the same seed rebuilds that queue in
    // full. Its front part, as long as the difference in size, is what the pick took.
    LogicRandom random(home.shop().getShopSeed());
    LogicIntArray fresh;
    home.shop().generateShopCycleQueue(random, 0, fresh);
    const int32_t takenCount = fresh.size() - queue.size();
    for (int32_t i = 0; i < takenCount; ++i) {
        // Units that do not fit are dropped without using up a skip, so they are left out of the
        // count.
        fitting += LogicGameShop::isSpellAvailable(&home, fresh.get(i), 0, true) ? 1 : 0;
    }
    // Two maxed cards are passed over and the third is kept although it is maxed too. Without that
    // limit, a player with nothing left to upgrade would drain the queue.
    EXPECT_EQ(fitting, 3);
    EXPECT_EQ(fresh.get(takenCount - 1), unit);

    // A null home and a rarity below 0 both give no card.
    EXPECT_EQ(home.shop().pickShopCycleSpell(nullptr, 0, true), -1);
    EXPECT_EQ(home.shop().pickShopCycleSpell(&home, -1, true), -1);
}

TEST_F(LogicShopGenerationTest, CardPickWithoutAnyAvailableUnitGivesNone)
{
    // Records the data leaves out count as available, so every one of the
    // 128 must say otherwise.
    Json::Value settings = statictest::minimalSettings();
    for (int32_t i = 0; i < LogicStaticData::UNIT_COUNT; ++i) {
        settings["Units"].append(statictest::unit(0, -1));
    }
    ASSERT_TRUE(statictest::loadSettings(settings));
    FakeShopHome home;
    EXPECT_EQ(home.shop().pickShopCycleSpell(&home, 0, false), -1);
    // The refill finds no unit either and leaves the queue empty, so the pick has to give up
    // instead of refilling again and again.
    EXPECT_EQ(home.shop().getShopCycleForRarity(0).size(), 0);
    // A card item then falls back to the default card.
    LogicShopCycleItem_Spell item(0);
    item.generateContent(&home, &home.avatar(), 1);
    EXPECT_EQ(item.getSpell(), LogicStaticData::getShopDefaultSpellId());
}

TEST_F(LogicShopGenerationTest, CardItemContentAndPrices)
{
    FakeShopHome home;
    setUpPlayer(home, 9);
    home.avatar().setScore(100);
    // A legendary for a player below its trophy limit becomes its stored
    // rarity, and one of 3 or more becomes common.
    const struct {
        int32_t legendaryRarity;
        int32_t rarity;
    } legendaryCases[] = {{0, 0}, {1, 1}, {3, 0}, {7, 0}};
    for (const auto& c : legendaryCases) {
        LogicShopCycleItem_Spell item(3);
        item.setLegendaryRarity(c.legendaryRarity);
        item.generateContent(&home, &home.avatar(), 4);
        EXPECT_EQ(item.getRarity(), c.rarity) << c.legendaryRarity;
    }
    // Owned cards cost gold in gold slots; a card the player lacks costs the
    // missing-card diamonds even there.
    const int32_t entry = LogicStaticData::findShopCycleSpellEntry(3, 0, 0);
    LogicShopCycleItem_Spell owned(0);
    owned.generateContent(&home, &home.avatar(), 0);
    ASSERT_TRUE(home.ownsSpell(owned.getSpell()));
    EXPECT_EQ(owned.getGoldCost(), LogicStaticData::getShopCycleEntryPriceGold(entry));
    EXPECT_EQ(owned.getAmount(), LogicStaticData::getShopCycleEntryStackSize(entry));
    EXPECT_EQ(owned.getDiamondCost(), 0);

    LogicShopCycleItem_Spell anyCard(1);
    // Each round picks again until the player lacks the card. The -1 test comes first because a
    // new item has no card to look up, and the limit of 20 keeps the search finite.
    for (int32_t i = 0; i < 20 && (anyCard.getSpell() == -1 || home.ownsSpell(anyCard.getSpell())); ++i) {
        anyCard.generateContent(&home, &home.avatar(), 4);
    }
    ASSERT_FALSE(home.ownsSpell(anyCard.getSpell()));
    // The rarity is read from the picked card. This item was generated with 4 and is priced as
    // stack 2, while the one generated with 0 above used stack 0.
    const int32_t missing = LogicStaticData::findShopCycleSpellEntry(3, LogicStaticData::getUnitRarity(anyCard.getSpell()), 2);
    EXPECT_EQ(anyCard.getDiamondCost(), LogicStaticData::getShopCycleEntryPriceGemsMissingSpell(missing));

    // Without a shop the item stays as it was.
    home.dropShop();
    LogicShopCycleItem_Spell untouched(1);
    untouched.generateContent(&home, &home.avatar(), 1);
    EXPECT_EQ(untouched.getSpell(), -1);
    // 10 gold is the cost a card item is built with, so no pricing took place.
    EXPECT_EQ(untouched.getGoldCost(), 10);
}

TEST_F(LogicShopGenerationTest, GoldAndGemsKeepAnAmountTheyHave)
{
    FakeShopHome home;
    home.avatar().setArena(2);
    std::unique_ptr<LogicShopCycleItem> paid(LogicShopCycleItem::createByType(LogicShopCycleItem::TYPE_GOLD));
    paid->generateContent(&home, &home.avatar(), 0);
    EXPECT_EQ(paid->getDiamondCost(), LogicStaticData::getArenaShopPaidGoldDiamondCost(2));
    // Moves the player on and generates the same item again: it already has an amount, so its
    // price is still the one of arena 2.
    home.avatar().setArena(10);
    paid->generateContent(&home, &home.avatar(), 0);
    EXPECT_EQ(paid->getDiamondCost(), LogicStaticData::getArenaShopPaidGoldDiamondCost(2));

    std::unique_ptr<LogicShopCycleItem> gems(LogicShopCycleItem::createByType(LogicShopCycleItem::TYPE_GEMS));
    gems->generateContent(&home, &home.avatar(), 0);
    EXPECT_TRUE(gems->hasContent());
    EXPECT_EQ(gems->getGoldCost(), 0);
    EXPECT_EQ(gems->getCurrency(), LogicStaticData::getGoldCurrencyType());
}

TEST_F(LogicShopGenerationTest, OfferCardFollowsOwnershipAndTheArena)
{
    FakeShopHome home;
    home.avatar().setArena(0);
    LogicRandom random(5);
    // Unowned cards of the current arena are not offered, and there is no
    // epic of arena 0 at all.
    EXPECT_EQ(home.shop().pickOfferSpell(&home, &home.avatar(), &random, 0), nullptr);
    EXPECT_EQ(home.shop().pickOfferSpell(&home, &home.avatar(), &random, 2), nullptr);
    // An owned card that could already upgrade is only a fallback, and still
    // offered when nothing else fits.
    home.putInDeck(0, 0, 50, 0);
    // Unit 0 is now held with 50 cards at level 0. The returned spell belongs to the caller, so a
    // unique_ptr takes it.
    std::unique_ptr<LogicSpell> spell(home.shop().pickOfferSpell(&home, &home.avatar(), &random, 0));
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->getDataId(), 0);
    // A card holding every card to its top level is never offered.
    home.putInDeck(0, 0, 100000, 0);
    EXPECT_EQ(home.shop().pickOfferSpell(&home, &home.avatar(), &random, 0), nullptr);
    EXPECT_EQ(home.shop().pickOfferSpell(&home, &home.avatar(), nullptr, 0), nullptr);
}

} // namespace

namespace {

// Queued card items of one rarity for the three slots of level 1.
std::string queuedCards(int32_t rarity)
{
    // An item with a rarity but no card yet: sit 1 is the card type, and spell -1 leaves the card
    // to be picked at generation.
    const std::string card = R"({"sit":1,"spell":-1,"cost":10,"curr":0,"rarity":)" + std::to_string(rarity) + "}";
    // Five queues, one for each slot kind. Kinds 0 to 2, the slots of a level 1 day, get one card
    // each, and kinds 3 and 4 stay empty.
    return R"({"shop_v8":{"scl":[[)" + card + "],[" + card + "],[" + card + "],[],[]]}}";
}

TEST_F(LogicShopGenerationTest, RaritiesAreBalancedAndARepeatedCardStaysAfterFiftyTries)
{
    // The three queued cards share one rarity, and repeats are changed until both 0 and 1 occur:
    // 2, 2, 2 ends as 2, 0, 1. A multiset compares them because the items are sorted, so their
    // places do not tell which slot they came from.
    const struct {
        int32_t queued;
        std::multiset<int32_t> rarities;
    } cases[] = {
        {0, {0, 1, 0}},
        {1, {1, 0, 1}},
        {2, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queued);
        FakeShopHome home;
        home.avatar().setExpLevel(1);
        home.avatar().setArena(20);
        // The queues are loaded before the day is generated, so it takes these cards instead of
        // making new ones.
        ASSERT_TRUE(shoptest::loadJSON(home.shop(), queuedCards(c.queued)));
        home.shop().generateShop(&home, 8, 1);
        std::multiset<int32_t> rarities;
        const LogicShopItems& items = home.shop().getCycleItems();
        ASSERT_EQ(items.size(), 3);
        for (int32_t i = 0; i < items.size(); ++i) {
            // The cast holds because each queued item is a card and a level 1 day has no slot
            // beyond the three loaded.
            rarities.insert(static_cast<const LogicShopCycleItem_Spell*>(items.get(i))->getRarity());
        }
        EXPECT_EQ(rarities, c.rarities);
    }

    // The only card the player owns: every slot asks again and again, and
    // keeps it after the last try.
    FakeShopHome home;
    home.avatar().setExpLevel(1);
    home.putInDeck(0, 0);
    ASSERT_TRUE(shoptest::loadJSON(home.shop(), queuedCards(0)));
    home.shop().generateShop(&home, 8, 1);
    const LogicShopItems& items = home.shop().getCycleItems();
    ASSERT_EQ(items.size(), 3);
    for (int32_t i = 0; i < items.size(); ++i) {
        // A slot keeps a repeated card rather than going empty, so unit 0 stands in all three
        // places.
        EXPECT_EQ(static_cast<const LogicShopCycleItem_Spell*>(items.get(i))->getSpell(), 0);
    }
}

} // namespace
