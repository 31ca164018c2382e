/*
 * Checks the state the shop keeps between days: its JSON save, its byte encoding, its timers,
 * seeds and purchase records. The two forms differ on purpose: JSON carries the card queues and
 * purchase amounts, while the encoding leaves them out. Most comparisons turn a whole shop into
 * text or bytes, so a change to any saved field shows up without its own assertion. They also
 * differ on bad input: the JSON loader keeps what it could read and returns false, while the
 * decoder refuses and leaves the shop untouched.
 */
#include "support/FakeShopHome.h"
#include "support/RecordingAvatarChangeListener.h"
#include "support/ShopTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/shop/LogicGameShop.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferChest.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferStarterPack.h"
#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shoptest::bytesOf;
using shoptest::jsonOf;
using shoptest::loadJSON;

// The exact save of a shop nothing has happened to. Key order is part of the comparison, so a new
// or moved key has to be changed here as well. Ids and the last arena start at -1 for none,
// counters and timestamps at 0.
const char* const kFreshShopJSON =
    R"({"shop_seed":0,"running_seed":0,"shop_day":0,"day_of_year":0,"shop_day_seen":0,"shop_so_last":-1,)"
    R"("shop_so_ch_last":-1,"shop_so_pa_last":-1,"shop_timer":{},"shop_last_arena":-1,)"
    R"("starter_packs_purchased":[],"starter_packs_unlocked":[],"special_offer_packs_purchased":[],)"
    R"("special_offer_packs_unlocked":[],"timestamp_last":0,"timestamp_cur":0,"special_offer_last_timestamp":0,)"
    R"("shop_today_is_epic_day":false,"shop_v8":{"iod":[],"sps":[],"scl":[[],[],[],[],[]]}})";

class LogicShopStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }

    // A home whose shop went through a few generated days, with a bought
    // item, a purchase record and a day seen.
    void playDays(FakeShopHome& home, int32_t days)
    {
        home.avatar().setExpLevel(9);
        home.avatar().setArena(2);
        home.putInDeck(0, 0, 3, 2);
        home.putInDeck(1, 2);
        home.addToCollection(1, 40, 1);
        home.shop().generateShop(&home, 12345, 1);
        for (int32_t day = 0; day < days; ++day) {
            shoptest::nextShopDay(home);
        }
        // Marks the second item as bought, so the generated day must hold at least two items. The
        // flag is kept by the cycle, the four amounts by the item itself; the last amount is the
        // free gold that a later test reads back as 4.
        home.shop().getCycle()->setItemPurchased(home.shop().getCycleItems().get(1));
        home.shop().getCycleItems().get(1)->setPurchaseAmounts(1, 2, 3, 4);
        // Passing false puts the pack on the purchased list; true would leave it off.
        home.shop().setStarterPackPurchased(1022, false);
        home.shop().setShopDaySeen(3);
    }
};

// Text and bytes are each read into a new shop and written again. The decoded shop is also
// compared as JSON, which would show a field that the encoding lost and that differs from its
// default.
TEST_F(LogicShopStateTest, FreshShopSavesEveryKeyInOrderAndBothFormsRoundTrip)
{
    LogicGameShop shop;
    EXPECT_EQ(jsonOf(shop), kFreshShopJSON);

    LogicGameShop loaded;
    ASSERT_TRUE(loadJSON(loaded, kFreshShopJSON));
    EXPECT_EQ(jsonOf(loaded), kFreshShopJSON);

    LogicGameShop decoded;
    ASSERT_TRUE(shoptest::decode(decoded, bytesOf(shop)));
    EXPECT_EQ(bytesOf(decoded), bytesOf(shop));
    EXPECT_EQ(jsonOf(decoded), kFreshShopJSON);
}

// Byte equality alone cannot show that the queues were dropped, since the encoding does not
// contain them. The decoded shop's queues are therefore checked directly.
TEST_F(LogicShopStateTest, JSONKeepsTheQueuesAndTheEncodedFormDropsThem)
{
    FakeShopHome home;
    playDays(home, 5);
    const std::string text = jsonOf(home.shop());
    // The source must really hold queued cards, or finding the decoded queues empty would prove
    // nothing.
    ASSERT_NE(text.find("\"shop_cycle0\""), std::string::npos);
    ASSERT_GT(home.shop().getCycle()->getQueue(1)->size(), 0);

    // Loading twice into the same shop gives the same shop: the queues are
    // replaced, not appended to.
    LogicGameShop loaded;
    ASSERT_TRUE(loadJSON(loaded, text));
    ASSERT_TRUE(loadJSON(loaded, text));
    EXPECT_EQ(jsonOf(loaded), text);

    LogicGameShop decoded;
    ASSERT_TRUE(shoptest::decode(decoded, bytesOf(home.shop())));
    EXPECT_EQ(bytesOf(decoded), bytesOf(home.shop()));
    for (int32_t rarity = 0; rarity < LogicShop::RARITY_QUEUE_COUNT; ++rarity) {
        EXPECT_EQ(decoded.getShopCycleForRarity(rarity).size(), 0);
    }
    for (int32_t kind = 0; kind < LogicShopCycle::SLOT_KIND_COUNT; ++kind) {
        EXPECT_EQ(decoded.getCycle()->getQueue(kind)->size(), 0);
    }
    // The purchased flag is part of the encoding, unlike the purchase amounts checked next.
    EXPECT_TRUE(decoded.getCycle()->isItemPurchased(decoded.getCycleItems().get(1)));
    // Purchase amounts live in JSON only.
    EXPECT_EQ(decoded.getCycleItems().get(1)->getFreeGold(), 0);
    EXPECT_EQ(loaded.getCycleItems().get(1)->getFreeGold(), 4);

    // The byte stream's checksum is that of the whole encoding.
    ByteStream a(64);
    ByteStream b(64);
    home.shop().encode(a);
    decoded.encode(b);
    EXPECT_EQ(a.getCheckSum(), b.getCheckSum());
}

// Three items are saved with a single flag, false. Item 0 stays open, while items 1 and 2 have no
// flag and count as bought, so a short list cannot make an item purchasable again.
TEST_F(LogicShopStateTest, FewerPurchasedFlagsThanItemsMarkTheRestPurchased)
{
    LogicGameShop shop;
    ASSERT_TRUE(loadJSON(shop, R"({"shop_v8":{"iod":[{"sit":2,"si":0,"amount":5},{"sit":5,"si":1,"amount":2},)"
                               R"({"sit":1,"si":2,"spell":3}],"sps":[false]}})"));
    ASSERT_EQ(shop.getCycleItems().size(), 3);
    EXPECT_FALSE(shop.getCycle()->isItemPurchased(shop.getCycleItems().get(0)));
    EXPECT_TRUE(shop.getCycle()->isItemPurchased(shop.getCycleItems().get(1)));
    EXPECT_TRUE(shop.getCycle()->isItemPurchased(shop.getCycleItems().get(2)));
    // The save has no queues at all, yet there is still one per slot kind.
    EXPECT_EQ(shop.getCycle()->getQueueCount(), LogicShopCycle::SLOT_KIND_COUNT);
    // A saved "leg_tro" of 0 reads as the global trophy limit.
    const auto* spell = static_cast<const LogicShopCycleItem_Spell*>(shop.getCycleItems().get(2));
    EXPECT_EQ(spell->getLegendaryTrophies(), LogicStaticData::getShopLegendaryCardShopTrophyLimit());
}

TEST_F(LogicShopStateTest, JSONLoaderKeepsWhatItReadWholeAndReportsTheRest)
{
    // The list starts with one entry and the loop adds two per unit, so it ends up exactly one
    // over the limit.
    std::string longQueue = R"({"shop_cycle0":[1)";
    for (int32_t i = 1; i <= 2 * LogicStaticData::UNIT_COUNT; ++i) {
        longQueue += ",1";
    }
    longQueue += "]}";
    struct Case {
        const char* name;
        std::string json;
        int32_t items;
        bool offer;
        int32_t queue0;
    };
    // Each case fails to load but keeps a usable part. In the first, the kind 9 stops the list
    // after one item, and the valid kind 5 behind it is not read. In the third, 128 and -1 are
    // dropped while 3 and 5 stay, which leaves a queue of 2.
    const Case cases[] = {
        {"unknown item kind ends the list", R"({"shop_v8":{"iod":[{"sit":2,"amount":5},{"sit":9},{"sit":5}]}})", 1,
         false, 0},
        {"unknown offer type", R"({"shop_items_v4_special_offer_type":4,"shop_items_v4_special_offer":{"id":1}})", 0,
         false, 0},
        {"unit ids outside the table are dropped", R"({"shop_cycle0":[3,128,-1,5]})", 0, false, 2},
        {"a queue longer than two per unit is cut", longQueue, 0, false, 2 * LogicStaticData::UNIT_COUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicGameShop shop;
        EXPECT_FALSE(loadJSON(shop, c.json));
        EXPECT_EQ(shop.getCycleItems().size(), c.items);
        EXPECT_EQ(shop.getSpecialOffer() != nullptr, c.offer);
        EXPECT_EQ(shop.getShopCycleForRarity(0).size(), c.queue0);
        EXPECT_EQ(shop.getCycle()->getQueueCount(), LogicShopCycle::SLOT_KIND_COUNT);
    }
    // A card item's unit outside the table reads as none.
    LogicGameShop shop;
    // Here the load succeeds although the unit is replaced by -1, whereas a bad id inside a queue
    // makes it return false.
    EXPECT_TRUE(loadJSON(shop, R"({"shop_v8":{"iod":[{"sit":1,"spell":300}],"sps":[false]}})"));
    EXPECT_EQ(static_cast<const LogicShopCycleItem_Spell*>(shop.getCycleItems().get(0))->getSpell(), -1);
}

// Decoding is all or nothing. A decoder that wrote fields as it read them would leave a
// half-changed shop after a failure, which the comparison with the earlier JSON would show.
TEST_F(LogicShopStateTest, DecoderRefusesBadStreamsAndKeepsTheShop)
{
    FakeShopHome home;
    playDays(home, 3);
    const std::vector<uint8_t> good = bytesOf(home.shop());

    // This shop has played a different number of days than the encoded one, so values leaking from
    // the stream can be noticed. It is compared as JSON because that form also covers the queues
    // and amounts that the encoding omits.
    FakeShopHome other;
    playDays(other, 1);
    const std::string before = jsonOf(other.shop());
    // Every cut of the stream fails and leaves the shop as it was.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_FALSE(shoptest::decode(other.shop(), std::vector<uint8_t>(good.begin(), good.begin() + cut)));
        ASSERT_EQ(jsonOf(other.shop()), before);
    }

    // Hand-made streams: an offer of unknown type, an item of unknown kind,
    // a card outside the unit table and absurd counts.
    auto stream = [](int32_t offerType, int32_t listCount, int32_t itemCount, int32_t itemKind, int32_t spell) {
        ByteStream out(64);
        for (int32_t i = 0; i < 7; ++i) {
            out.writeVInt(0);
        }
        LogicTimer().encode(out);
        // The offer is preceded by a presence flag, then its type. The body is that of a starter
        // pack whatever the type says, so an unknown type is the only thing wrong with it.
        out.writeBoolean(offerType != 0);
        if (offerType != 0) {
            out.writeVInt(offerType);
            LogicShopItemInfoSpecialOfferStarterPack(1022).encode(out);
        }
        out.writeVInt(-1);
        // Only the count is written, without entries behind it. A count of 60 with no items leaves
        // nine small values in the stream, far fewer than it claims.
        out.writeVInt(listCount);
        for (int32_t i = 0; i < 3; ++i) {
            out.writeVInt(0);
        }
        for (int32_t i = 0; i < 3; ++i) {
            out.writeVInt(0);
        }
        out.writeBoolean(false);
        out.writeVInt(1);
        out.writeVInt(itemCount);
        // Counts other than 1 end the stream right after the count, which is how 40 and -1 come to
        // have no item data.
        if (itemCount == 1) {
            out.writeVInt(itemKind);
            // A card item: base fields, then unit, amount, rarity, gem,
            // trophy limit and its legendary rarity.
            for (int32_t value : {0, 0, 1, 10, 0, spell, 1, 1}) {
                out.writeVInt(value);
            }
            out.writeBoolean(false);
            out.writeVInt(3000);
            out.writeVInt(0);
            out.writeBoolean(false);
        }
        return std::vector<uint8_t>(out.getByteArray(), out.getByteArray() + out.getLength());
    };
    LogicGameShop probe;
    // Shows that the hand-made layout is accepted with valid values. Otherwise the refusals below
    // could come from a mistake in the layout rather than from the bad value.
    ASSERT_TRUE(shoptest::decode(probe, stream(3, 0, 1, 1, 2)));
    EXPECT_EQ(probe.getSpecialOffer()->getId(), 1022);
    ASSERT_EQ(probe.getCycleItems().size(), 1);
    EXPECT_EQ(static_cast<const LogicShopCycleItem_Spell*>(probe.getCycleItems().get(0))->getSpell(), 2);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"unknown offer type", stream(5, 0, 1, 1, 2)},
        {"unknown item kind", stream(3, 0, 1, 7, 2)},
        {"unit outside the table", stream(3, 0, 1, 1, 200)},
        {"unit below none", stream(3, 0, 1, 1, -2)},
        {"purchase list over the bound", stream(3, LogicShop::MAX_PURCHASE_LIST + 1, 0, 1, 2)},
        {"purchase list over the bytes left", stream(3, 60, 0, 1, 2)},
        {"item count over the bytes left", stream(3, 0, 40, 1, 2)},
        {"negative item count", stream(3, 0, -1, 1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(shoptest::decode(other.shop(), c.bytes));
        EXPECT_EQ(jsonOf(other.shop()), before);
    }
}

// The counter is raised and then added to the shop seed, so 0 gives 501. It may reach 10000, but
// from 10000 or more the next value is 0 and the result is the plain seed 500 again.
TEST_F(LogicShopStateTest, RunningSeedCountsTheDaysPurchasesThenWraps)
{
    const struct {
        int32_t running;
        int32_t next;
    } cases[] = {{0, 1}, {1, 2}, {9999, 10000}, {10000, 0}, {20000, 0}};
    for (const auto& c : cases) {
        LogicGameShop shop;
        ASSERT_TRUE(loadJSON(shop, "{\"shop_seed\":500,\"running_seed\":" + std::to_string(c.running) + "}"));
        EXPECT_EQ(shop.getNextRunningSeed(), 500 + c.next) << c.running;
        EXPECT_EQ(shop.getRunningSeed(), c.next);
    }
}

TEST_F(LogicShopStateTest, ServerShopDayKeepsTheEpicRequestCountOnTheSameWeekday)
{
    FakeShopHome home;
    // The listener's 1000 serves as the current time, so 60 seconds left give an end timestamp of
    // 1060.
    home.avatar().setChangeListener(new RecordingAvatarChangeListener(1000));
    LogicShop& shop = home.shop();
    EXPECT_TRUE(shop.setShopDay(&home, 60, 3, 40));
    EXPECT_EQ(home.epicRequestCount, LogicStaticData::getDailyEpicRequestCount());
    EXPECT_EQ(shop.getRemainingSeconds(), 60);
    EXPECT_EQ(shop.getShopTimer().getEndTimestamp(), 1060);

    // A marker value: if the second call reset the count, the -1 would be overwritten. That call
    // names the same shop day 3, so it returns false and leaves the count alone.
    home.epicRequestCount = -1;
    EXPECT_FALSE(shop.setShopDay(&home, 30, 3, 40));
    EXPECT_EQ(home.epicRequestCount, -1);
    EXPECT_EQ(shop.getShopDay(), 3);
    EXPECT_EQ(shop.getDayOfYear(), 40);

    // The server's items are copied, dated and unpurchased.
    LogicShopItems items;
    // The list does not free its items by itself, so this one lives until deleteAll at the end.
    // The shop works on its own copies, which is why the pointers must differ.
    items.add(new LogicShopCycleItem_Gold(true));
    items.get(0)->setPurchaseAmounts(1, 1, 1, 1);
    LogicShopItemInfoSpecialOfferChest offer(1028, 5, 2, 4);
    shop.setShopItems(items, &offer);
    ASSERT_EQ(shop.getCycleItems().size(), 1);
    EXPECT_NE(shop.getCycleItems().get(0), items.get(0));
    // The day comes from the shop's day of year, set to 40 above, and the amounts from the
    // original are cleared on the copy.
    EXPECT_EQ(shop.getCycleItems().get(0)->getDay(), 40);
    EXPECT_EQ(shop.getCycleItems().get(0)->getPaidGold(), 0);
    EXPECT_EQ(shop.getOfferSpellId(1028), 5);
    EXPECT_EQ(shop.getOfferSpellCountMin(1028), 2);
    EXPECT_EQ(shop.getOfferSpellCountMax(1028), 4);
    // The offer getters answer only for the id on offer; another id gives -1.
    EXPECT_EQ(shop.getOfferSpellId(1029), -1);
    items.deleteAll();
}

TEST_F(LogicShopStateTest, PurchasesAreRecordedAndCountedOnTheOffer)
{
    LogicGameShop shop;
    // Having no offer counts as sold out, so callers need not test for null first.
    EXPECT_TRUE(shop.isSpecialOfferSoldOut());
    LogicShopItems none;
    LogicShopItemInfoSpecialOfferStarterPack offer(1022);
    shop.setShopItems(none, &offer);
    EXPECT_FALSE(shop.isSpecialOfferSoldOut());

    // This pack goes on the purchased list, but it is not the one on offer, so the offer's own
    // count stays at 0.
    shop.setStarterPackPurchased(1023, false);
    EXPECT_EQ(shop.getSpecialOffer()->getPurchaseCount(), 0);
    // With true the purchase is counted on the offer, which becomes sold out, but the pack is not
    // recorded as bought.
    shop.setStarterPackPurchased(1022, true);
    EXPECT_FALSE(shop.isStarterPackPurchased(1022));
    EXPECT_TRUE(shop.isStarterPackPurchased(1023));
    EXPECT_TRUE(shop.isSpecialOfferSoldOut());

    shop.setSpecialOfferPackPurchased(1025, false);
    EXPECT_EQ(shop.getSpecialOfferPacksPurchased().size(), 1);
    // Kept as the server answers it: never bought.
    EXPECT_FALSE(shop.isSpecialOfferPackPurchased(1025));
    EXPECT_EQ(shop.getOfferSpellId(1022), -1);
}

TEST_F(LogicShopStateTest, TickAndFastForwardRunTheTimerAndRecordTheArena)
{
    FakeShopHome home;
    LogicShop& shop = home.shop();
    shop.setShopDay(&home, 2, 1, 1);
    home.avatar().setArena(1);
    // The last arena of a new shop is -1. Taking the step from -1 to 1 as an arena change would
    // bring out an offer for a player who had not moved up. The tick also leaves the 2 seconds on
    // the timer as they are.
    shop.tick(&home, &home.avatar());
    // The first check only records the arena.
    EXPECT_EQ(shop.getLastArena(), 1);
    EXPECT_EQ(shop.getSpecialOffer(), nullptr);
    EXPECT_EQ(shop.getRemainingSeconds(), 2);

    // The result tells whether the shop's time has run out: 1 of 2 seconds gives false, and 5 more
    // give true.
    EXPECT_FALSE(shop.fastForward(&home.avatar(), 1, -1));
    EXPECT_EQ(shop.getRemainingSeconds(), 1);
    EXPECT_TRUE(shop.fastForward(&home.avatar(), 5, 7000));
    // The earlier current timestamp becomes the last one. It is the -1 passed by the first call,
    // stored as given.
    EXPECT_EQ(shop.getTimestampLast(), -1);
    EXPECT_EQ(shop.getTimestampCur(), 7000);
}

// After destruct the cycle is null, so code that goes through getCycle must check it. The shop
// still encodes like a new one.
TEST_F(LogicShopStateTest, DestructLeavesNoCycleAndAUsableShop)
{
    FakeShopHome home;
    playDays(home, 2);
    LogicShop& shop = home.shop();
    shop.destruct();
    EXPECT_EQ(shop.getCycle(), nullptr);
    EXPECT_EQ(shop.getCycleItems().size(), 0);
    EXPECT_EQ(shop.getSpecialOffer(), nullptr);
    EXPECT_EQ(shop.getLastOfferId(), -1);
    LogicGameShop fresh;
    EXPECT_EQ(bytesOf(shop), bytesOf(fresh));
    // Must cope with the missing cycle. Generating a shop afterwards has to work without any other
    // setup.
    shop.clearCycleQueues();
    shop.generateShop(&home, 77, 2);
    EXPECT_GT(shop.getCycleItems().size(), 0);
}

} // namespace
