/*
 * Checks that a home survives its byte stream and its JSON text, and that short, missing or
 * altered input gives a bounded result. A script fills the fixture's home, the helpers encode or
 * save it, and a fresh home reads the result back. Homes are compared through their encoded bytes
 * or saved text instead of field by field. The later tests patch single bytes or cut the stream,
 * so they depend on the exact layout of an empty home.
 */
#include "support/HomeFixture.h"
#include "support/ScriptedHome.h"

#include "foundation/util/LogicIntArray.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "logic/home/records/LogicChallengeProgress.h"
#include "logic/home/records/LogicProgressChests.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/home/records/LogicTutorialProgress.h"

#include <gtest/gtest.h>

namespace {

using hometest::decodeHome;
using hometest::encodeHome;
using hometest::loadHome;
using hometest::saveHome;

class LogicGameHomeFormats : public hometest::HomeTest {
protected:
    // A failed ASSERT returns only from this helper, so the test is marked as failed but its
    // remaining lines still run.
    void script() { ASSERT_TRUE(hometest::scriptHome(*home, *avatar)); }
};

} // namespace

TEST_F(LogicGameHomeFormats, ByteStreamRoundTripsToEqualBytes)
{
    script();
    const hometest::HomeBytes first = encodeHome(*home);
    bool ok = false;
    hometest::OwnedHome copy = decodeHome(first.bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(encodeHome(*copy), first);
    // Equal bytes can't show a field that the stream leaves out; comparing the JSON of both homes
    // catches one that the text does carry.
    EXPECT_EQ(saveHome(*copy), saveHome(*home));
    EXPECT_EQ(copy->getServerTimeOffset(), -3600);
    EXPECT_EQ(copy->getHomeId() != nullptr, true);
    // Not carried: the challenge record and the newly-set bit count.
    EXPECT_EQ(copy->getProgressChests()->getNewlySetCount(), 0);
    // The original still counts 2, so the copy's 0 comes from decoding and not from a script that
    // set no bits.
    EXPECT_EQ(home->getProgressChests()->getNewlySetCount(), 2);
}

TEST_F(LogicGameHomeFormats, JsonSaveLoadSaveGivesTheSameText)
{
    script();
    const std::string first = saveHome(*home);
    hometest::OwnedHome copy = loadHome(first);
    EXPECT_EQ(saveHome(*copy), first);
    // Keys in their saved order.
    const char* const order[] = {"\"mailTimer\"", "\"home_v\"",  "\"tick\"",     "\"gem_free\"", "\"seenReplay\"",
                                 "\"reqDonHis\"", "\"deck0\"",   "\"collection\"", "\"selected_deck\"",
                                 "\"saved_decks\"", "\"prog_chest\"", "\"chests\"", "\"tut_c\"", "\"ach_d\"",
                                 "\"sur_id\"",    "\"sto_d\"",   "\"shop_seed\"", "\"donate_timer\"", "\"epic_req\""};
    // Each search starts where the previous key was found, so a key saved before its predecessor
    // is missed and the test stops. The quotes in the patterns keep a key from matching inside a
    // longer name.
    size_t at = 0;
    for (const char* key : order) {
        const size_t found = first.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
}

TEST_F(LogicGameHomeFormats, JsonDefaultsAndClamps)
{
    hometest::OwnedHome bare = loadHome("{}");
    // An empty object still gives a starter deck: cards 23, 7, 2 and 19 in the first four slots,
    // the rest empty. Here -1 stands for a slot without a card.
    const int32_t expected[] = {23, 7, 2, 19, -1, -1, -1, -1};
    for (int32_t slot = 0; slot < 8; ++slot) {
        const LogicSpell* spell = bare->getSpellDeck()->getSpell(slot);
        EXPECT_EQ(spell != nullptr ? spell->getDataId() : -1, expected[slot]);
        if (spell != nullptr) {
            EXPECT_EQ(spell->getLevel(), 0);
            EXPECT_EQ(spell->getCount(), 1);
            EXPECT_EQ(spell->getTime(), 1);
        }
    }
    EXPECT_EQ(bare->getSelectedDeck(), 0);
    EXPECT_TRUE(bare->isSavedDeckEmpty(0));
    EXPECT_EQ(bare->getTutorialProgress()->isAlternativePath(), true);

    struct Case {
        const char* json;
        int32_t selected;
        int32_t boosted;
    };
    // The selection is held to 0..4, so 9 becomes 4 and -2 becomes 0. The boosted count stops at
    // 2, and a JSON true is not taken as the number 1 but gives 0.
    const Case cases[] = {
        {R"({"selected_deck": 9, "saved_decks": [], "chests": {"free_chests_boosted": 3}})", 4, 2},
        {R"({"selected_deck": -2, "saved_decks": [], "chests": {"free_chests_boosted": 1}})", 0, 1},
        {R"({"selected_deck": 2, "saved_decks": [], "chests": {"free_chests_boosted": true}})", 2, 0},
        {R"({"selected_deck": 3})", 0, 0}, // without saved decks the selection is 0
    };
    for (const Case& c : cases) {
        hometest::OwnedHome loaded = loadHome(c.json);
        EXPECT_EQ(loaded->getSelectedDeck(), c.selected) << c.json;
        EXPECT_EQ(loaded->getClientHome()->getFreeChestsBoosted(), c.boosted) << c.json;
    }

    // An empty saved deck stays empty and saves as an empty array.
    hometest::OwnedHome decks = loadHome(R"({"deck0": [{"d": 4, "c": 1}], "saved_decks": [[], [1, 0, -1]]})");
    EXPECT_TRUE(decks->isSavedDeckEmpty(0) == false); // the selected deck 0 takes the current deck
    EXPECT_EQ(decks->getSavedDeckSpell(0, 0), 4);
    EXPECT_EQ(decks->getSavedDeckSpell(1, 0), 1);
    EXPECT_EQ(decks->getSavedDeckSpell(1, 1), 0);
    // A -1 inside a saved deck is an empty slot, and the slots after the last given id are filled
    // the same way.
    EXPECT_EQ(decks->getSavedDeckSpell(1, 2), -1);
    EXPECT_TRUE(decks->isSavedDeckEmpty(2));
    EXPECT_EQ(decks->getTick(), 0);
    EXPECT_EQ(decks->getSeenReplayCount(), 0);
    // Once a deck holds a card it saves all eight slots, padded with -1, while decks without cards
    // save as []. Five decks are written although the input named two.
    EXPECT_NE(saveHome(*decks).find("\"saved_decks\":[[4,-1,-1,-1,-1,-1,-1,-1],[1,0,-1,-1,-1,-1,-1,-1],[],[],[]]"),
              std::string::npos);
}

TEST_F(LogicGameHomeFormats, AchievementWordsPadAndTrim)
{
    std::string tenWords = R"({"ach_d": [1,2,3,4,5,6,7,8,9,10]})";
    hometest::OwnedHome ten = loadHome(tenWords);
    // Word 9 is the last one given; the words after it, up to index 255, must read as 0 and not as
    // leftovers.
    EXPECT_EQ(ten->getAchievementProgress()->getWord(9), 10u);
    EXPECT_EQ(ten->getAchievementProgress()->getWord(10), 0u);
    EXPECT_EQ(ten->getAchievementProgress()->getWord(255), 0u);

    std::string many = R"({"ach_d": [)";
    // 300 words are more than the 256 that are kept. Each word equals its index, so the saved list
    // must end in 254,255 and the words from 256 on are gone.
    for (int32_t i = 0; i < 300; ++i) {
        many += (i > 0 ? "," : "") + std::to_string(i);
    }
    many += "]}";
    hometest::OwnedHome trimmed = loadHome(many);
    EXPECT_EQ(trimmed->getAchievementProgress()->getWord(255), 255u);
    const std::string saved = saveHome(*trimmed);
    EXPECT_NE(saved.find(",254,255]"), std::string::npos);
    EXPECT_EQ(saved.find(",256"), std::string::npos);
}

TEST_F(LogicGameHomeFormats, EveryTruncationFailsIntoAnEmptyUsableHome)
{
    script();
    const hometest::HomeBytes whole = encodeHome(*home);
    // A failed decode has to leave the same text as a newly built home, so fields read before the
    // cut must not remain.
    const std::string emptyHome = saveHome(*hometest::OwnedHome(new LogicGameHome()));
    // Runs over each prefix from no bytes up to one byte short; the full length is left out
    // because it decodes.
    for (size_t length = 0; length < whole.bytes.size(); ++length) {
        std::vector<uint8_t> cut(whole.bytes.begin(), whole.bytes.begin() + static_cast<std::ptrdiff_t>(length));
        bool ok = true;
        hometest::OwnedHome copy = decodeHome(cut, &ok);
        ASSERT_FALSE(ok) << length;
        ASSERT_EQ(saveHome(*copy), emptyHome) << length;
        // A home without an avatar does not tick, so one is attached to make the tick really run
        // on the emptied home.
        copy->setAvatar(avatar.get());
        copy->tick();
    }
}

TEST_F(LogicGameHomeFormats, HostileCountsAreBounded)
{
    // A home is decoded once from its own bytes with one count replaced.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int32_t savedDeck1Slot0;
    };
    // An empty home keeps the early values small enough for one byte each, which is what makes the
    // fixed offsets below hold.
    hometest::OwnedHome empty(new LogicGameHome());
    const std::vector<uint8_t> base = encodeHome(*empty).bytes;
    // Layout head: mail timer (3 VInts), id (2 Ints), version, tick, Int offset,
    // selected deck, then the saved-deck count at byte 3 + 8 + 2 + 4 + 1 = 18.
    const size_t deckCountAt = 18;
    // If the layout ahead of the saved decks changes, the test stops here instead of patching
    // unrelated bytes.
    ASSERT_EQ(base[deckCountAt], 5);

    std::vector<uint8_t> sixDecks = base;
    sixDecks[deckCountAt] = 6;
    std::vector<uint8_t> extra = {8, 1, 2, 3, 4, 5, 6, 7, 8};
    // A saved deck takes nine bytes, a count of 8 and eight ids, so the five decks end at 18 + 1 +
    // 45 = 64. The sixth goes in there, and the decoder must read all nine bytes of it or the
    // fields that follow shift.
    size_t endOfDecks = deckCountAt + 1 + 5 * 9;
    sixDecks.insert(sixDecks.begin() + static_cast<std::ptrdiff_t>(endOfDecks), extra.begin(), extra.end());

    std::vector<uint8_t> nineIds = base;
    // Deck 1 starts at 18 + 1 + 9 = 28 with its count, and its first id is at 29. Its old end is
    // at 37, where the extra ninth id is inserted.
    nineIds[deckCountAt + 1 + 9] = 9; // deck 1 has 9 ids: the ninth is dropped
    nineIds[deckCountAt + 1 + 10] = 33;
    nineIds.insert(nineIds.begin() + static_cast<std::ptrdiff_t>(deckCountAt + 1 + 18), 0x7F);

    std::vector<uint8_t> absurd = base;
    absurd[deckCountAt] = 0x7F; // -1 decks
    std::vector<uint8_t> badId = base;
    badId[deckCountAt + 2] = 0x80 | 0x3F; // two-byte VInt follows: an id far outside the cards
    // The inserted byte completes the two-byte id, so the bytes after it still line up and only
    // the id itself can make the decode fail.
    badId.insert(badId.begin() + static_cast<std::ptrdiff_t>(deckCountAt + 3), 0x10);

    const Case cases[] = {
        {"as encoded", base, true, -1},
        {"a sixth deck is read and dropped", sixDecks, true, -1},
        {"a ninth id is read and dropped", nineIds, true, 33},
        {"a card id outside the unit table", badId, false, -1},
    };
    for (const Case& c : cases) {
        bool ok = false;
        hometest::OwnedHome decoded = decodeHome(c.bytes, &ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        // Deck 1 shows whether the reader stayed aligned: 33 must land in its first slot. The
        // failed decode gives -1 because its home is left empty.
        EXPECT_EQ(decoded->getSavedDeckSpell(1, 0), c.savedDeck1Slot0) << c.name;
    }
    // Starts as true, so the false expected below has to come from the decoder.
    bool ok = true;
    decodeHome(absurd, &ok);
    EXPECT_FALSE(ok);
}
