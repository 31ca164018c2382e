#include "support/HomeFixture.h"
#include "support/ScriptedHome.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHomeCheck.h"
#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hometest::decodeHome;
using hometest::encodeHome;
using hometest::loadHome;
using hometest::saveHome;

class HomeRefusalTest : public hometest::HomeTest {
protected:
    void script() { ASSERT_TRUE(hometest::scriptHome(*home, *avatar)); }

    bool load(LogicGameHome& target, const std::string& text)
    {
        jsontest::Owned<> json = jsontest::parse(text);
        EXPECT_TRUE(json != nullptr) << text;
        return json != nullptr && target.loadFromJSON(static_cast<const LogicJSONObject*>(json.get()));
    }
    bool decode(LogicGameHome& target, const std::vector<uint8_t>& bytes)
    {
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        return target.decode(stream);
    }
};

// What a saved home holds that the rules cannot: each is refused with its
// field, and the loaded home it was read into stays exactly as it was.
TEST_F(HomeRefusalTest, SavedHomeWithWhatItCannotHoldIsRefusedAndChangesNothing)
{
    script();
    const std::string before = saveHome(*home);
    struct Case {
        const char* json;
        const char* field;
    };
    const Case cases[] = {
        {R"({"collection": []})", "collection"},
        {R"({"collection": {"spells": {}}})", "collection.spells"},
        {R"({"deck0": {"d": 4}})", "deck0"},
        {R"({"deck0": [{"d": 500}]})", "deck0[0]"},
        {R"({"deck0": [{"d": -7}]})", "deck0[0]"},
        {R"({"deck0": [{"d": 4, "l": 99}]})", "deck0[0]"},
        {R"({"deck0": [{"d": 4, "l": -1}]})", "deck0[0]"},
        {R"({"deck0": [{}, {"d": 4, "c": -100}]})", "deck0[1]"},
        {R"({"deck0": [{"d": 4, "s": -50}]})", "deck0[0]"},
        {R"({"deck0": [{"d": 4, "l": "1"}]})", "deck0[0].l"},
        {R"({"deck0": [{"c": 1}]})", "deck0[0].d"},
        {R"({"deck0": [{"d": 4, "t": {}}]})", "deck0[0].t"},
        {R"({"deck0": [{"d": 4, "newc": "1"}]})", "deck0[0].newc"},
        {R"({"deck0": [{"d": 4, "newf": []}]})", "deck0[0].newf"},
        {R"({"collection": {"spells": [{"d": 1, "newu": true}]}})", "collection.spells[0].newu"},
        {R"({"collection": {"spells": [{"d": 1, "rcnt": null}]}})", "collection.spells[0].rcnt"},
        {R"({"deck0": [{"d": 4}, {}, {}, {}, {}, {}, {}, {}, {}]})", "deck0"},
        {R"({"deck0": [{"d": 4}], "collection": {"spells": [{"d": 4}]}})", "collection.spells[0]"},
        {R"({"collection": {"spells": [{"d": 1}, {"d": 1}]}})", "collection.spells[1]"},
        {R"({"collection": {"spells": [{}]}})", "collection.spells[0]"},
        {R"({"tick": "many"})", "tick"},
        {R"({"seenReplay": 5})", "seenReplay"},
        {R"({"seenReplay": [1, "2"]})", "seenReplay[1]"},
        {R"({"selected_deck": "x"})", "selected_deck"},
        {R"({"saved_decks": [[1, "x"]]})", "saved_decks[0][1]"},
        {R"({"saved_decks": [[1, 300]]})", "saved_decks[0][1]"},
        {R"({"saved_decks": [7]})", "saved_decks[0]"},
        {R"({"chests": []})", "chests"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_FALSE(load(*home, c.json));
        EXPECT_EQ(home->getLoadRefusal().field, c.field);
        EXPECT_FALSE(home->getLoadRefusal().reason.empty());
        EXPECT_EQ(saveHome(*home), before);
    }
    // Keys the loader does not read are no card fields, however close.
    EXPECT_TRUE(load(*home, R"({"deck0": [{"d": 4, "newcc": "x", "rcn": [], "ll": {}, "D": "x"}]})"));
}

// A load replaces: what the home held before is gone, whatever it was.
TEST_F(HomeRefusalTest, LoadIntoALoadedHomeLeavesOnlyWhatWasLoaded)
{
    script();
    const std::string scripted = saveHome(*home);
    const std::string small = R"({"deck0": [{"d": 4, "c": 1}], "collection": {"spells": [{"d": 1, "c": 2}]}})";
    ASSERT_TRUE(load(*home, small));
    hometest::OwnedHome fresh = loadHome(small);
    EXPECT_EQ(saveHome(*home), saveHome(*fresh));
    EXPECT_EQ(home->getSpellCount(), 2);
    // And the scripted home loads back over it as it was saved.
    ASSERT_TRUE(load(*home, scripted));
    EXPECT_EQ(saveHome(*home), scripted);
    // The byte stream replaces in the same way.
    const hometest::HomeBytes bytes = encodeHome(*fresh);
    ASSERT_TRUE(decode(*home, bytes.bytes));
    EXPECT_EQ(saveHome(*home), saveHome(*fresh));
}

// Lists keep the same bound in both forms: the first seen replays, the
// newest requests, read in one pass however long the list.
TEST_F(HomeRefusalTest, ListsKeepTheSameBoundInBothForms)
{
    std::string seen = R"({"seenReplay": [)";
    std::string requests = R"(, "reqDonHis": [)";
    for (int32_t i = 0; i < 100000; ++i) {
        seen += (i > 0 ? "," : "") + std::to_string(i);
        requests += (i > 0 ? "," : "") + std::to_string(i);
    }
    ASSERT_TRUE(load(*home, seen + "]" + requests + "]}"));
    ASSERT_EQ(home->getSeenReplayCount(), LogicGameHome::MAX_SEEN_REPLAYS);
    EXPECT_EQ(home->getSeenReplay(0), 0);
    EXPECT_EQ(home->getSeenReplay(LogicGameHome::MAX_SEEN_REPLAYS - 1), LogicGameHome::MAX_SEEN_REPLAYS - 1);
    ASSERT_EQ(home->getRequestHistoryCount(), LogicGameHome::MAX_REQUEST_HISTORY);
    EXPECT_EQ(home->getRequestHistoryItem(0), 100000 - LogicGameHome::MAX_REQUEST_HISTORY);
    // The byte stream of that home reads back to the same lists.
    hometest::OwnedHome copy(new LogicGameHome());
    ASSERT_TRUE(decode(*copy, encodeHome(*home).bytes));
    EXPECT_EQ(saveHome(*copy), saveHome(*home));
}

// Damaged byte streams: a refused one leaves the loaded home as it was; an
// accepted one holds only cards the rules can hold, and re-encodes to bytes
// that decode to the same home.
TEST_F(HomeRefusalTest, DamagedByteStreamsAreRefusedOrHoldOnlyPossibleCards)
{
    script();
    const hometest::HomeBytes whole = encodeHome(*home);
    const std::string before = saveHome(*home);
    uint32_t x = 2463534242u;
    int refused = 0;
    int accepted = 0;
    for (int n = 0; n < 1500; ++n) {
        std::vector<uint8_t> bytes = whole.bytes;
        const int damaged = 1 + n % 3;
        for (int k = 0; k < damaged; ++k) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes[x % bytes.size()] = static_cast<uint8_t>(x >> 8);
        }
        if (!decode(*home, bytes)) {
            ++refused;
            ASSERT_EQ(saveHome(*home), before) << n;
            continue;
        }
        ++accepted;
        LogicHomeRefusal refusal;
        EXPECT_TRUE(LogicHomeCheck::checkCards(*home, refusal)) << n << " " << refusal.text();
        hometest::OwnedHome again(new LogicGameHome());
        ASSERT_TRUE(decode(*again, encodeHome(*home).bytes)) << n;
        EXPECT_EQ(saveHome(*again), saveHome(*home)) << n;
        // Back to the scripted home for the next case.
        ASSERT_TRUE(decode(*home, whole.bytes));
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
}

} // namespace
