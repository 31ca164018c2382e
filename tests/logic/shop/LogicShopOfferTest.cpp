/*
 * Checks how the shop picks its special offer: how far the offer day moves, which offers a player
 * can get, and how an offer object is copied and saved. The tests store the offer counters as
 * resources on a fake avatar, drive the shop through tick, generateShop or generateSpecialOffer,
 * then read back the counters or the current offer. The item tables are global state loaded by the
 * fixture, so the ids and limits asserted here hold for the sample data. Some tests run 60 or 120
 * shop days, because a single day can pass without an offer.
 */
#include "support/FakeShopHome.h"
#include "support/RecordingAvatarChangeListener.h"
#include "support/ShopTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/util/LogicRandom.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferChest.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferPack.h"
#include "logic/shop/LogicShopItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Item ids from the sample data. They must change together with the sample, as must the plain 1022
// and 1025 used further down.
constexpr int32_t kStarterPackArena1 = 1023;
constexpr int32_t kOfferChest = 1028;
constexpr int32_t kEpicCardPack = 1027;

class LogicShopOfferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }
    // A test may load a changed table, as the one that turns starter packs off does. Loading the
    // sample again keeps that change from reaching tests outside this fixture.
    void TearDown() override { statictest::loadSample(); }

    // The score passed here is the trophy figure that decides which offers are unlocked: with 500,
    // the chest 1028 stays locked in the offer state test.
    static void setUpPlayer(FakeShopHome& home, int32_t arena, int32_t maxScore)
    {
        home.avatar().setExpLevel(9);
        home.avatar().setArena(arena);
        home.avatar().setCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SCORE, maxScore);
        home.putInDeck(0, 0, 1, 1);
        home.putInDeck(1, 1, 1, 1);
        home.putInDeck(2, 2, 1, 1);
    }

    // Offer days are kept as avatar resources, so the resource argument is one of the LogicShop
    // day constants.
    static int32_t counter(FakeShopHome& home, int32_t resource) { return home.avatar().getResourceCount(resource); }
    static void setCounter(FakeShopHome& home, int32_t resource, int32_t value)
    {
        home.avatar().setCommodityCount(LogicAvatar::TYPE_RESOURCES, resource, value);
    }
    // Returns -1 when there is no offer, so the tests can compare ids without a null check.
    static int32_t offerId(const LogicShop& shop)
    {
        return shop.getSpecialOffer() != nullptr ? shop.getSpecialOffer()->getId() : -1;
    }
};

// The step is read as the change of OFFER_DAY from 10. Two timestamps decide how long the player
// was away, and the scheduled counters limit how far a jump may go.
TEST_F(LogicShopOfferTest, OfferDayJumpsOnTheFirstDayAndStepsOneAfterAShortAbsence)
{
    const int32_t maxAhead = LogicStaticData::getOfferCycleMaxDaysBetweenOfferTypes();
    // From offer day 10, a starter counter of 15 is 5 days ahead and a pack counter of 40 is 30
    // ahead. After 3 days away the step is 3, as that is less than 5; after 30 days it stops at
    // the nearest counter, 5. A counter of 0 means nothing scheduled and is passed over, so with
    // only the 40 left the jump of 30 is cut to maxAhead. Two days away still counts as a short
    // absence and gives 1.
    const struct {
        const char* name;
        int32_t starterDay;
        int32_t packDay;
        int32_t lastTimestamp;
        int32_t currentTimestamp;
        int32_t step;
    } cases[] = {
        {"first day, nearest counter", 15, 40, 0, 0, 5},
        {"first day, capped", 0, 40, 0, 0, maxAhead},
        {"first day, nothing scheduled", 0, 0, 0, 0, 1},
        {"two days away", 15, 40, 1000, 1000 + 172800, 1},
        {"three days away", 15, 40, 1000, 1000 + 3 * 86400, 3},
        {"many days away, nearest counter", 15, 40, 1000, 1000 + 30 * 86400, 5},
    };
    // Each case needs its own home, because generating an offer moves the counter that the next
    // case would start from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShopHome home;
        setUpPlayer(home, 0, 0);
        setCounter(home, LogicShop::OFFER_DAY, 10);
        setCounter(home, LogicShop::STARTER_PACK_DAY, c.starterDay);
        setCounter(home, LogicShop::SPECIAL_OFFER_PACK_DAY, c.packDay);
        ASSERT_TRUE(shoptest::loadJSON(home.shop(), "{\"special_offer_last_timestamp\":" +
                                                        std::to_string(c.lastTimestamp) +
                                                        ",\"timestamp_cur\":" + std::to_string(c.currentTimestamp) +
                                                        "}"));
        LogicRandom random(3);
        home.shop().generateSpecialOffer(&home, &home.avatar(), random);
        EXPECT_EQ(counter(home, LogicShop::OFFER_DAY), 10 + c.step);
        // Generating also stores the current time as the last offer time, which is what the next
        // absence is measured from.
        EXPECT_EQ(home.shop().getSpecialOfferLastTimestamp(), c.currentTimestamp);
    }
}

TEST_F(LogicShopOfferTest, StarterPacksOffNeverOfferOne)
{
    // The switch is changed in the loaded tables, so it must be set before the shop generates
    // anything.
    ASSERT_TRUE(shoptest::loadSampleWith(
        [](Json::Value& s) { s["Globals"]["SpecialOffers"]["StarterPacksEnabled"] = 0; }));
    FakeShopHome home;
    setUpPlayer(home, 0, 2000);
    home.shop().tick(&home, &home.avatar());
    home.shop().generateShop(&home, 1, 1);
    for (int32_t day = 0; day < 60; ++day) {
        shoptest::nextShopDay(home);
        // The offer is checked twice a day because it can change in two places: when a new day is
        // generated, and when tick notices a new arena. The arena rises by one every five days,
        // from 0 to 11.
        ASSERT_FALSE(LogicStaticData::isStarterPackItem(offerId(home.shop()))) << day;
        home.avatar().setArena(day / 5);
        home.shop().tick(&home, &home.avatar());
        ASSERT_FALSE(LogicStaticData::isStarterPackItem(offerId(home.shop()))) << day;
    }
    EXPECT_FALSE(home.shop().hasUnlockedStarterPacks());
}

TEST_F(LogicShopOfferTest, ChestsAndPacksAreNeverOfferedTwiceInARow)
{
    FakeShopHome home;
    setUpPlayer(home, 3, 2000);
    home.addToCollection(34, 2, 0);
    home.addToCollection(5, 0, 0);
    home.shop().generateShop(&home, 4242, 1);
    // Holds the id of the day before, including -1 and starter packs. The same chest or pack may
    // therefore return after a day with something else or nothing in between.
    int32_t previous = -1;
    int32_t offers = 0;
    for (int32_t day = 0; day < 120; ++day) {
        // The clock moves on by 86400 seconds before each new shop day, so that offer generation
        // sees consecutive days and not one long absence or none.
        home.shop().fastForward(&home.avatar(), 86400, 1700000000 + day * 86400);
        shoptest::nextShopDay(home);
        const int32_t id = offerId(home.shop());
        if (id != -1 && !LogicStaticData::isStarterPackItem(id)) {
            EXPECT_NE(id, previous) << day;
            ++offers;
        }
        previous = id;
    }
    // Without this the test would pass even if no chest or pack had ever been offered.
    EXPECT_GT(offers, 10);
}

TEST_F(LogicShopOfferTest, PackWithoutAFittingCardIsSkipped)
{
    // Arena 0 has no epic card, so the pack with an epic card element never
    // becomes the offer, while the common one does.
    FakeShopHome home;
    setUpPlayer(home, 0, 2000);
    home.shop().generateShop(&home, 99, 1);
    bool commonPack = false;
    for (int32_t day = 0; day < 120; ++day) {
        home.shop().fastForward(&home.avatar(), 86400, 1700000000 + day * 86400);
        shoptest::nextShopDay(home);
        ASSERT_NE(offerId(home.shop()), kEpicCardPack) << day;
        // The fitting pack must show up at least once, with a card of rarity 0 and a count of at
        // least 1. This proves that the epic pack is missing because of its card and not because
        // packs are absent altogether.
        if (offerId(home.shop()) == 1025) {
            commonPack = true;
            EXPECT_EQ(LogicStaticData::getUnitRarity(home.shop().getSpecialOffer()->getSpellId()), 0);
            EXPECT_GE(home.shop().getSpecialOffer()->getSpellCountMin(), 1);
        }
    }
    EXPECT_TRUE(commonPack);
    EXPECT_GT(home.shop().getSpecialOfferPacksUnlocked().size(), 0);
}

// Reaching arena 1 on offer day 20 schedules the starter pack for day 21 in both runs. Only a sold
// out offer gives way at once; an unsold chest stays, and the pack is not yet listed as unlocked.
TEST_F(LogicShopOfferTest, NewArenaKeepsAnUnsoldChestButSchedulesItsStarterPack)
{
    for (bool soldOut : {false, true}) {
        SCOPED_TRACE(soldOut);
        FakeShopHome home;
        setUpPlayer(home, 0, 1000);
        auto* listener = new RecordingAvatarChangeListener();
        home.avatar().setChangeListener(listener);
        setCounter(home, LogicShop::OFFER_DAY, 20);
        // This first tick records arena 0. Without it the tick after setArena would be the first
        // check, which only records the arena and unlocks nothing.
        home.shop().tick(&home, &home.avatar());

        LogicShopItems none;
        LogicShopItemInfoSpecialOfferChest chest(kOfferChest, -1, 0, 0);
        // One purchase reaches the offer's limit of 1 and makes it sold out.
        chest.setPurchaseCount(soldOut ? 1 : 0);
        home.shop().setShopItems(none, &chest);
        home.avatar().setArena(1);
        home.shop().tick(&home, &home.avatar());

        EXPECT_EQ(counter(home, LogicShop::STARTER_PACK_DAY), 21);
        EXPECT_EQ(offerId(home.shop()), soldOut ? kStarterPackArena1 : kOfferChest);
        EXPECT_EQ(home.shop().getStarterPacksUnlocked().indexOf(kStarterPackArena1) >= 0, soldOut);
        // The listener hears of a refresh only when the visible offer was replaced.
        EXPECT_EQ(listener->named("shopRefreshed").size(), soldOut ? 1u : 0u);
        // The same arena again unlocks nothing more.
        home.shop().tick(&home, &home.avatar());
        EXPECT_EQ(listener->named("shopRefreshed").size(), soldOut ? 1u : 0u);
    }
}

// With the offer day at 10, a counter of 12 is not due, 10 is due but not pending, and 8 is both
// due and pending. A counter of 0 is pending for either kind of pack, but only the starter pack is
// due at once.
TEST_F(LogicShopOfferTest, OfferStateFollowsTrophiesAndCounters)
{
    FakeShopHome home;
    setUpPlayer(home, 0, 500);
    setCounter(home, LogicShop::OFFER_DAY, 10);
    const struct {
        const char* name;
        int32_t id;
        int32_t scheduled;
        bool unlocked;
        bool due;
        bool pending;
    } cases[] = {
        {"starter pack never scheduled", 1022, 0, true, true, true},
        {"starter pack later", 1022, 12, true, false, false},
        {"starter pack today", 1022, 10, true, true, false},
        {"pack never scheduled waits for its release", 1025, 0, true, false, true},
        {"pack overdue", 1025, 8, true, true, true},
        {"chest above the trophies", kOfferChest, 0, false, false, false},
        {"unknown item", 4000, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Items without a day counter give -1, which is no resource and must not be written to.
        const int32_t resource = LogicShop::getOfferDayResource(c.id);
        if (resource != -1) {
            setCounter(home, resource, c.scheduled);
        }
        const LogicShop::OfferState state = LogicShop::getOfferState(&home.avatar(), resource, c.id);
        EXPECT_EQ(state.unlocked, c.unlocked);
        EXPECT_EQ(state.due, c.due);
        EXPECT_EQ(state.pending, c.pending);
    }
    EXPECT_EQ(LogicShop::getOfferDayResource(1022), LogicShop::STARTER_PACK_DAY);
    EXPECT_EQ(LogicShop::getOfferDayResource(1025), LogicShop::SPECIAL_OFFER_PACK_DAY);
    EXPECT_EQ(LogicShop::getOfferDayResource(kOfferChest), LogicShop::SPECIAL_OFFER_CHEST_DAY);
    EXPECT_EQ(LogicShop::getOfferDayResource(1001), -1);
}

// The copy is made through the base class, so it must keep both the concrete type and the fields
// that only the subclass has.
TEST_F(LogicShopOfferTest, OffersSaveAndCopyTheirFields)
{
    LogicShopItemInfoSpecialOfferPack pack(1025, 34, 5, 20);
    pack.setPurchaseCount(1);
    pack.setExtraInt(9);
    std::unique_ptr<LogicShopItemInfo> copy(LogicShopItemInfo::clone(&pack));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), LogicShopItemInfo::TYPE_SPECIAL_OFFER_PACK);
    EXPECT_EQ(copy->getSpellId(), 34);
    EXPECT_EQ(copy->getSpellCountMax(), 20);
    EXPECT_EQ(copy->getPurchaseCount(), 1);
    EXPECT_EQ(copy->getExtraInt(), 9);
    EXPECT_EQ(copy->getLimit(), 1);
    EXPECT_TRUE(copy->hasProduct());
    EXPECT_EQ(copy->getElementCount(), LogicStaticData::getShopItemElementCount(1025));

    // The comparison is on the exact text, so key order counts too. The chest writes one key more
    // than the pack, "rwd".
    jsontest::Owned<LogicJSONObject> object(pack.saveToJSON());
    EXPECT_EQ(jsontest::write(object.get()), R"({"id":1025,"cnt":1,"eid":9,"spid":34,"spcomin":5,"spcomax":20})");
    LogicShopItemInfoSpecialOfferChest chest(kOfferChest, -1, 0, 0);
    jsontest::Owned<LogicJSONObject> chestObject(chest.saveToJSON());
    EXPECT_EQ(jsontest::write(chestObject.get()),
              R"({"id":1028,"cnt":0,"eid":0,"rwd":-1,"spid":-1,"spcomin":0,"spcomax":0})");
    // These type numbers have no item class, so create returns null and callers have to check for
    // it.
    for (int32_t type : {0, 1, 4, 5, 6, 8}) {
        EXPECT_EQ(LogicShopItemInfo::create(type), nullptr) << type;
    }
    EXPECT_EQ(LogicShopItemInfo::clone(nullptr), nullptr);
}

} // namespace
