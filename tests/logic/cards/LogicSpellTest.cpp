/*
 * Checks the rules of a card and of the three holders built on it: the set that cards are drawn
 * from, the eight-slot deck and the collection. Tests of upgrades and draws use the fixture, since
 * they read costs and rarities from the static tables; the others load no tables. The codec tests
 * write an object, read it back and write it again, so a field lost on either side shows as a
 * difference. Decks and collections take ownership of a card only when they accept it, and a
 * refused card stays with the caller.
 */
#include "support/CodecRoundTrip.h"
#include "support/LogicJSONTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicRarityData.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/cards/LogicSpellSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The sample's unit 15 is legendary: 5 levels needing 1, 2, 4, 8, 16 cards.
constexpr int32_t LEGENDARY_UNIT = 15;

// Loads the sample tables for each test and unloads them afterwards, so the tests without this
// fixture do not come to rely on tables left behind.
class LogicSpellRules : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }
    void TearDown() override { LogicStaticData::unload(); }
};

// Builds a card by value for rule tests, where the count matters and no holder takes ownership.
LogicSpell spellOf(int32_t dataId, int32_t level, int32_t count)
{
    LogicSpell spell;
    spell.setDataId(dataId);
    spell.setLevel(level);
    spell.setCount(count);
    return spell;
}

// Builds a card on the heap for a deck or collection to own. If putSpell() or addSpell() returns
// false, the caller still has to delete it.
LogicSpell* newSpell(int32_t dataId, int32_t level, int32_t score)
{
    LogicSpell* spell = new LogicSpell();
    spell->setDataId(dataId);
    spell->setLevel(level);
    spell->setScore(score);
    return spell;
}

} // namespace

// Reads the ladder 1, 2, 4, 8, 16 from several positions. The upgrade cost is the entry after the
// current level, 2 at level 0, and stays at 16 on the last level. Cards to max add up the entries
// from the current level on, whatever the count: 31 at level 0, 8 + 16 = 24 at level 3.
TEST_F(LogicSpellRules, UpgradeLadderReadings)
{
    struct Case {
        int32_t level, count;
        // The reachable level spends the count from the current level's own entry on: at level 0,
        // 7 cards pay 1 + 2 + 4 and reach 3, and 15 also pay the 8 and reach 4.
        int32_t cost, cardsToMax, reachable;
        // hasCardsForMax goes with a reachable level of 4 or more, so 15 cards are enough at level
        // 0. canUpgrade compares the count with the cost and is false on the last level even when
        // 16 cards are held.
        bool canUpgrade, hasCardsForMax, isMax;
    };
    const Case cases[] = {
        {0, 0, 2, 31, 0, false, false, false},
        {0, 1, 2, 31, 1, false, false, false}, // one below the cost
        {0, 7, 2, 31, 3, true, false, false},
        {0, 15, 2, 31, 4, true, true, false},
        {3, 8, 16, 24, 4, false, true, false},
        {4, 16, 16, 16, 5, false, true, true}, // maxed; the ladder's last count still spends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.count);
        const LogicSpell spell = spellOf(LEGENDARY_UNIT, c.level, c.count);
        EXPECT_EQ(spell.getRarity(), 3);
        EXPECT_EQ(spell.getUpgradeCost(), c.cost);
        EXPECT_EQ(spell.getCardsToMax(), c.cardsToMax);
        EXPECT_EQ(spell.getReachableLevel(), c.reachable);
        EXPECT_EQ(spell.canUpgrade(), c.canUpgrade);
        EXPECT_EQ(spell.hasCardsForMaxLevel(), c.hasCardsForMax);
        EXPECT_EQ(spell.isMaxLevel(), c.isMax);
    }
    EXPECT_EQ(spellOf(LEGENDARY_UNIT, 0, 0).getUpgradeExp(), 24);
}

TEST_F(LogicSpellRules, UpgradeAddCardsAndScore)
{
    LogicSpell short1 = spellOf(LEGENDARY_UNIT, 0, 1);
    // One card against a cost of 2: the call must change neither level nor count.
    short1.upgrade();
    EXPECT_EQ(short1.getLevel(), 0);
    EXPECT_EQ(short1.getCount(), 1);

    LogicSpell spell = spellOf(LEGENDARY_UNIT, 0, 5);
    // Pays 2 of the 5 cards, which leaves 3 at level 1.
    spell.upgrade();
    EXPECT_EQ(spell.getLevel(), 1);
    EXPECT_EQ(spell.getCount(), 3);
    EXPECT_FALSE(spell.isUpgradable()); // 3 of the 4 the next level needs

    // Adding reaches the cost: upgradable; what does not fit comes back.
    EXPECT_EQ(spell.addCards(1), 0);
    EXPECT_TRUE(spell.isUpgradable());
    // At level 1 a card holds at most 2 + 4 + 8 + 16 = 30. With 4 held there is room for 26, so 74
    // of the 100 come back.
    EXPECT_EQ(spell.addCards(100), 100 - (30 - 4));
    EXPECT_EQ(spell.getCount(), 30);

    LogicSpell maxed = spellOf(LEGENDARY_UNIT, 4, 16);
    // At the last level the limit is 16, already held, so all 5 come back.
    EXPECT_EQ(maxed.addCards(5), 5);
    EXPECT_EQ(maxed.getCount(), 16);
    EXPECT_FALSE(maxed.isUpgradable());

    LogicSpell scored;
    EXPECT_EQ(scored.getLevel(), 1); // a new card starts at level 1
    scored.addScore(30);
    // The score stops at 0 instead of going to -70.
    scored.addScore(-100);
    EXPECT_EQ(scored.getScore(), 0);
}

TEST_F(LogicSpellRules, SpellSetDrawsByRarityAndLevel)
{
    std::unique_ptr<LogicSpellSet> set(LogicSpellSet::create(0));
    const LogicArrayList<int32_t>& commons = set->getSpells(0);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < commons.size(); ++i) {
        ids.push_back(commons.get(i));
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 16, 17, 32, 33, 48, 49, 64}));
    EXPECT_EQ(set->getSpells(3).size(), 0);
    // Rarity 4 lies past the four summed up below and must give an empty list.
    EXPECT_EQ(set->getSpells(4).size(), 0);

    // No legendary at level 0: -1 and the generator untouched.
    LogicMersenneTwister random(77);
    LogicMersenneTwister untouched(77);
    EXPECT_EQ(set->getRandomSpell(random, *LogicStaticData::getRarity(3)), -1);
    // Equal next numbers from two generators of the same seed show that the failed draw used none.
    // A wasted number would shift every later draw.
    EXPECT_EQ(random.nextInt(), untouched.nextInt());

    LogicMersenneTwister draw(5);
    // A second generator with the same seed predicts the draw, which holds only while
    // getRandomSpell() takes exactly one number, bounded by the list size.
    const int32_t expected = commons.get(LogicMersenneTwister(5).rand(commons.size()));
    EXPECT_EQ(set->getRandomSpell(draw, *LogicStaticData::getRarity(0)), expected);

    std::unique_ptr<LogicSpellSet> all(LogicSpellSet::create(21));
    EXPECT_EQ(all->getSpells(0).size() + all->getSpells(1).size() + all->getSpells(2).size() +
                  all->getSpells(3).size(),
              66); // units 0-64 and 66: the reward tokens are no cards
}

TEST(LogicSpellForms, EveryFormRoundTrips)
{
    // The fields get values unlike each other, so one that is dropped or swapped changes the
    // bytes.
    LogicSpell spell;
    spell.setDataId(42);
    spell.setLevel(3);
    spell.setTime(29000000);
    spell.setCount(17);
    spell.setScore(250);
    spell.setNewCount(2);
    spell.setStatCount(9);
    spell.setNew(true);
    spell.setUpgradable(true);

    LogicSpellDeck deck;
    // The deck owns what it is given, hence the clone: spell itself lives on the stack and is used
    // again below.
    deck.putSpell(0, spell.clone());
    deck.putSpell(5, newSpell(7, 0, 0));
    deck.setExtraInt(9);

    LogicSpellCollection collection;
    collection.addSpell(spell.clone());
    collection.addSpell(newSpell(100, 2, 8));

    struct Form {
        const char* name;
        std::function<void(ChecksumEncoder&)> write;
        // Decodes into a fresh object and encodes that at once, returning the decoder's verdict.
        // The encoding runs even after a failure, so a refused object must still be fit to write.
        std::function<bool(ByteStream&, ChecksumEncoder&)> readAndWrite;
    };
    const Form forms[] = {
        {"card", [&](ChecksumEncoder& e) { spell.encode(e); },
         [](ByteStream& s, ChecksumEncoder& e) {
             LogicSpell r;
             const bool ok = r.decode(s);
             r.encode(e);
             return ok;
         }},
        {"compact card", [&](ChecksumEncoder& e) { spell.encodeCompact(e); },
         [](ByteStream& s, ChecksumEncoder& e) {
             LogicSpell r;
             const bool ok = r.decodeCompact(s);
             r.encodeCompact(e);
             return ok;
         }},
        {"deck", [&](ChecksumEncoder& e) { deck.encode(e); },
         [](ByteStream& s, ChecksumEncoder& e) {
             LogicSpellDeck r;
             const bool ok = r.decode(s);
             r.encode(e);
             return ok;
         }},
        {"compact deck", [&](ChecksumEncoder& e) { deck.encodeCompact(e); },
         [](ByteStream& s, ChecksumEncoder& e) {
             LogicSpellDeck r;
             const bool ok = r.decodeCompact(s);
             r.encodeCompact(e);
             return ok;
         }},
        {"collection", [&](ChecksumEncoder& e) { collection.encode(e); },
         [](ByteStream& s, ChecksumEncoder& e) {
             LogicSpellCollection r;
             const bool ok = r.decode(s);
             r.encode(e);
             return ok;
         }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const codectest::Encoded first = codectest::encode(form.write);
        bool ok = false;
        const codectest::Encoded second =
            codectest::encode([&](ByteStream& out) { ok = form.readAndWrite(*codectest::reader(first.bytes), out); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(second.bytes, first.bytes);
        // The checksum is compared as well as the bytes, since the encoder works it out
        // separately.
        EXPECT_EQ(second.checksum, first.checksum);
        // Every shorter input is refused.
        for (size_t cut = 0; cut < first.bytes.size(); ++cut) {
            std::vector<uint8_t> part(first.bytes.begin(), first.bytes.begin() + static_cast<long>(cut));
            // Takes the output of the refused read, which nobody looks at.
            ByteStream sink(16);
            EXPECT_FALSE(form.readAndWrite(*codectest::reader(part), sink)) << cut;
        }
    }

    // Compact deck of slots 0 and 5: 8 flags in one byte, two compact cards, the extra int.
    const codectest::Encoded compact = codectest::encode([&](ByteStream& s) { deck.encodeCompact(s); });
    // 0x21 has bits 0 and 5 set for the two slots. A compact card is id, level and score; 250
    // needs two bytes, the low six bits (58) with the continue bit 0x80 and then 250 >> 6 = 3, as
    // 3 * 64 + 58 = 250.
    EXPECT_EQ(compact.bytes, (std::vector<uint8_t>{0x21, 42, 3, 0x80 | (250 & 0x3F), 250 >> 6, 7, 0, 0, 9}));
}

TEST(LogicSpellForms, DecodersRefuseBadIdsAndKeepTheirState)
{
    // A card id past the unit table is a read error.
    for (int32_t id : {128, -2, 5000000}) {
        ByteStream out(16);
        out.writeVInt(id);
        // Level and score are valid and complete, so the id alone can cause the refusal.
        out.writeVInt(1);
        out.writeVInt(2);
        // Moves back to the start, so the decoder reads what was just written.
        out.resetOffset();
        LogicSpell kept;
        kept.setDataId(3);
        EXPECT_FALSE(kept.decodeCompact(out)) << id;
        EXPECT_EQ(kept.getDataId(), 3);
        EXPECT_FALSE(kept.setDataId(id));
    }

    // A failed deck decode leaves the held cards.
    LogicSpellDeck deck;
    deck.putSpell(1, newSpell(4, 1, 1));
    // The flags announce a card in slot 0, but the data ends after its id. Slot 0 must stay empty
    // below: no card may be put in before the whole deck has been read.
    const std::vector<uint8_t> truncated{0x01, 42};
    EXPECT_FALSE(deck.decode(*codectest::reader(truncated)));
    ASSERT_NE(deck.getSpell(1), nullptr);
    EXPECT_EQ(deck.getSpell(1)->getDataId(), 4);
    EXPECT_EQ(deck.getSpell(0), nullptr);

    // A collection count past the bound or the data is refused before allocating.
    for (int32_t count : {LogicSpellCollection::MAX_SPELLS + 1, 1000000, -1}) {
        ByteStream out(16);
        out.writeVInt(count);
        out.resetOffset();
        LogicSpellCollection collection;
        EXPECT_FALSE(collection.decode(out)) << count;
        EXPECT_EQ(collection.getSpellCount(), 0);
    }
    LogicSpellCollection full;
    for (int32_t i = 0; i < LogicSpellCollection::MAX_SPELLS; ++i) {
        ASSERT_TRUE(full.addSpell(newSpell(i, 0, 0)));
    }
    LogicSpell* extra = newSpell(0, 0, 0);
    EXPECT_FALSE(full.addSpell(extra));
    // The full collection refused the card, so it still belongs to the test.
    delete extra;
}

TEST(LogicSpellDeckRules, SlotsAndJSON)
{
    LogicSpellDeck deck;
    EXPECT_TRUE(deck.putSpell(2, newSpell(9, 1, 5)));
    // An occupied slot: the new card takes it and the held one is released
    // (the sanitizer build sees a leak otherwise).
    EXPECT_TRUE(deck.putSpell(2, newSpell(10, 1, 6)));
    EXPECT_EQ(deck.getSpell(2)->getDataId(), 10);
    LogicSpell* stray = newSpell(11, 0, 0);
    EXPECT_FALSE(deck.putSpell(8, stray));
    // The same card can be offered again because a refusal leaves it untouched and unowned.
    EXPECT_FALSE(deck.putSpell(-1, stray));
    delete stray;
    EXPECT_EQ(deck.getSpell(8), nullptr);
    EXPECT_EQ(deck.getSlotOfData(10), 2);
    // Slot 0 is free, yet a card that the deck already holds in slot 2 is refused.
    EXPECT_FALSE(deck.canPutSpell(deck.getSpell(2), 0));
    deck.swapSpells(2, 7);
    // Slot 9 is outside 0 to 7, so this swap moves nothing and the card stays in slot 7.
    deck.swapSpells(2, 9);
    EXPECT_EQ(deck.getSlotOfData(10), 7);
    // Only card 10's score counts; the replaced card's 5 is gone.
    EXPECT_EQ(deck.getTotalScore(), 6);
    deck.setAllLevels();
    EXPECT_EQ(deck.getSpell(7)->getLevel(), 127);

    // Nine card objects keep the first eight; empty and non-object entries are skipped.
    std::string text = "[";
    for (int i = 0; i < 9; ++i) {
        // Entry 3 becomes an empty object and entry 4 a bare number; the others carry their own
        // index as the id.
        text += i == 3 ? "{}," : i == 4 ? "5," : "{\"d\":" + std::to_string(i) + "},";
    }
    text.back() = ']';
    jsontest::Owned<> json = jsontest::parse(text);
    LogicSpellDeck loaded;
    loaded.loadFromJSON(static_cast<LogicJSONArray*>(json.get()));
    // An entry's position is its slot, and skipped entries leave a gap: of the first eight, 3 and
    // 4 hold no card, which leaves 6, and card 7 is still in slot 7.
    EXPECT_EQ(loaded.getSpellCount(), 6);
    EXPECT_EQ(loaded.getSpell(7)->getDataId(), 7);
    EXPECT_EQ(loaded.getSpell(3), nullptr);

    jsontest::Owned<LogicJSONArray> saved(loaded.saveToJSON());
    LogicSpellDeck again;
    again.loadFromJSON(saved.get());
    jsontest::Owned<LogicJSONArray> resaved(again.saveToJSON());
    EXPECT_EQ(jsontest::write(resaved.get()), jsontest::write(saved.get()));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It fixes the key order and shows that a missing level loads as 0, not as the 1 of a new
    // card.
    EXPECT_EQ(jsontest::write(saved.get()).rfind(R"([{"d":0,"t":0,"c":0,"s":0,"l":0,"newf":0,"newc":0,"newu":0,"rcnt":0},)", 0),
              0u);

    const int32_t ids[8] = {3, -1, 5, -1, -1, -1, -1, 1};
    std::unique_ptr<LogicSpellDeck> fromIds(LogicSpellDeck::createFromIds(ids));
    // A -1 leaves its slot empty, so the cards stand in slots 0, 2 and 7, each created at level 0
    // with time 1 and count 1.
    EXPECT_EQ(fromIds->getSpellCount(), 3);
    EXPECT_EQ(fromIds->getSpell(2)->getLevel(), 0);
    EXPECT_EQ(fromIds->getSpell(2)->getTime(), 1);
    EXPECT_EQ(fromIds->getSpell(2)->getCount(), 1);
}

TEST(LogicSpellCollectionRules, JSONRoundTripAndLookups)
{
    LogicSpellCollection collection;
    collection.addSpell(newSpell(5, 1, 10));
    collection.addSpell(newSpell(6, 2, 20));
    EXPECT_EQ(collection.getIndexOfData(6), 1);
    EXPECT_EQ(collection.getTotalScore(), 30);
    // Removal hands the card to the caller, so it goes straight into a unique_ptr. An index past
    // the end gives null.
    std::unique_ptr<LogicSpell> removed(collection.removeSpellAt(0));
    EXPECT_EQ(removed->getDataId(), 5);
    EXPECT_EQ(collection.getSpellByData(6)->getLevel(), 2);
    EXPECT_EQ(collection.removeSpellAt(4), nullptr);

    jsontest::Owned<LogicJSONObject> saved(new LogicJSONObject());
    collection.saveToJSON(saved.get());
    LogicSpellCollection loaded;
    loaded.loadFromJSON(saved.get());
    jsontest::Owned<LogicJSONObject> again(new LogicJSONObject());
    loaded.saveToJSON(again.get());
    EXPECT_EQ(jsontest::write(again.get()), jsontest::write(saved.get()));

    // Wrong types read as defaults; an id outside the unit table loads as no card.
    jsontest::Owned<> odd = jsontest::parse(R"({"spells":[{"d":"x","l":2},{},3,{"d":999}]})");
    LogicSpellCollection defaults;
    defaults.loadFromJSON(static_cast<LogicJSONObject*>(odd.get()));
    // The empty object and the number 3 are skipped, but the entry with id 999 still counts: it
    // loads as a card whose id is -1.
    ASSERT_EQ(defaults.getSpellCount(), 2);
    EXPECT_EQ(defaults.getSpellAt(0)->getDataId(), 0);
    EXPECT_EQ(defaults.getSpellAt(0)->getLevel(), 2);
    EXPECT_EQ(defaults.getSpellAt(1)->getDataId(), -1);
}
