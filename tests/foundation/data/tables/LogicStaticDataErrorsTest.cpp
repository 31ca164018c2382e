/*
 * Checks that bad rules are refused with an exact message and that a refused load leaves the
 * tables alone. A table of faults edits valid minimal JSON one defect at a time and loads it over
 * the sample rules; the table digest, the stored load error and the errors sent to the AppError
 * observer are then compared. Further tests cover faults in the story file, optional keys that
 * fall back to a default, and texts that are not whole JSON. The messages are compared in full, so
 * changing their wording or the order of the loader's checks can break these tests.
 */
#include "support/StaticDataFixture.h"

#include "foundation/system/AppError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace statictest;

namespace {

class StaticDataErrors : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }
};

// One defect. edit changes fresh copies of the minimal liveops and settings, and message is the
// complete text expected, with file, path to the key and reason.
struct Fault {
    const char* what;
    std::function<void(Json::Value& liveops, Json::Value& settings)> edit;
    const char* message;
};

// Collects error texts in the vector behind context and passes over other kinds. The text is
// copied into a string, so the list does not depend on how long the caller keeps it.
void observe(int kind, const char* text, void* context)
{
    if (kind == f::AppError::KindError) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
    }
}

} // namespace

// Each fault refuses the load, keeps the tables as they were and names the
// file and the key.
TEST_F(StaticDataErrors, FaultsNameTheFileAndTheKey)
{
    const Fault faults[] = {
        {"missing Meta", [](Json::Value&, Json::Value& s) { s.removeMember("Meta"); },
         "/logic/settings.json: Meta: missing object"},
        {"missing device key", [](Json::Value&, Json::Value& s) { s["Globals"]["Device"].removeMember("DeviceLinkCodeLength"); },
         "/logic/settings.json: Globals/Device/DeviceLinkCodeLength: missing number"},
        {"arena name is a number",
         [](Json::Value&, Json::Value& s) {
             // Every other key of the arena is present and a number, so the type of Name is the
             // only thing left to complain about.
             Json::Value arena = parse(R"({"Name": 5, "NeededPoints": 0, "RewardExp": 0, "ChestPriceMul": 0,
                 "DonateRequestSize": 0, "DonateCountCommon": 0, "DonateCountRare": 0, "DonateDailyLimit": 0,
                 "ChestRewardMul": 0, "BattleRewardGold": 0, "MatchMinTrophyDelta": 0, "MatchMaxTrophyDelta": 0,
                 "MatchMaxSeconds": 0})");
             s["Meta"]["ArenaLevels"].append(arena);
         },
         "/logic/settings.json: Meta/ArenaLevels[0]/Name: a string is needed, found a number"},
        {"23 arenas",
         [](Json::Value&, Json::Value& s) {
             for (int i = 0; i < 23; ++i) {
                 // The elements are empty objects that would each fail for missing keys. The
                 // expected message speaks of the number of elements, so the size has to be
                 // checked before any element is read.
                 s["Meta"]["ArenaLevels"].append(Json::Value(Json::objectValue));
             }
         },
         "/logic/settings.json: Meta/ArenaLevels: holds 23 elements, the table has room for 22"},
        {"26 player levels",
         [](Json::Value&, Json::Value& s) {
             for (int i = 0; i < 26; ++i) {
                 s["Meta"]["PlayerLevels"].append(parse(R"({"NeededExp": 1})"));
             }
         },
         "/logic/settings.json: Meta/PlayerLevels: holds 26 elements, the table has room for 25"},
        {"20 chests",
         [](Json::Value&, Json::Value& s) {
             for (int i = 0; i < 20; ++i) {
                 s["Meta"]["Chests"].append(Json::Value(Json::objectValue));
             }
         },
         "/logic/settings.json: Meta/Chests: holds 20 elements, the table has room for 19"},
        {"5 rarities",
         [](Json::Value&, Json::Value& s) {
             for (int i = 0; i < 5; ++i) {
                 s["Meta"]["Rarities"].append(Json::Value(Json::objectValue));
             }
         },
         "/logic/settings.json: Meta/Rarities: holds 5 elements, the table has room for 4"},
        {"129 units",
         [](Json::Value&, Json::Value& s) {
             for (int i = 0; i < 129; ++i) {
                 // These units are valid by themselves, so only their number, one more than the
                 // table holds, refuses the load.
                 s["Units"].append(unit(0, 0));
             }
         },
         "/logic/settings.json: Units: holds 129 elements, the table has room for 128"},
        {"unit without Meta", [](Json::Value&, Json::Value& s) { s["Units"].append(parse(R"({"Name": "x"})")); },
         "/logic/settings.json: Units[0]/Meta: missing object"},
        {"unit level as text",
         [](Json::Value&, Json::Value& s) {
             Json::Value u = unit(0, 0);
             u["Meta"]["AvailableAtLevel"] = "3";
             // A good unit goes first so that the message has to name index 1, which shows that
             // the path follows the element being read.
             s["Units"].append(unit(0, 0));
             s["Units"].append(u);
         },
         "/logic/settings.json: Units[1]/Meta/AvailableAtLevel: a number is needed, found a string"},
        {"card id past the unit table",
         [](Json::Value&, Json::Value& s) {
             Json::Value u = unit(0, 0);
             // 128 is the first id past a table of 128 units. The allowed range starts at -1, so
             // that value is accepted besides the indexes 0 to 127.
             u["Meta"]["CardDataId"] = 128;
             s["Units"].append(u);
         },
         "/logic/settings.json: Units[0]/Meta/CardDataId: 128 lies outside -1..127"},
        {"262 regions",
         [](Json::Value&, Json::Value& s) {
             for (int i = 0; i < 262; ++i) {
                 s["Regions"].append(Json::Value(Json::objectValue));
             }
         },
         "/logic/settings.json: Regions: holds 262 elements, the table has room for 261"},
        {"15 languages",
         [](Json::Value&, Json::Value& s) {
             for (int i = 0; i < 15; ++i) {
                 s["Languages"].append(Json::Value(Json::objectValue));
             }
         },
         "/logic/settings.json: Languages: holds 15 elements, the table has room for 14"},
        {"huge upgrade ladder",
         [](Json::Value&, Json::Value& s) {
             // 2000000000 still fits in 32 bits, so reading it as a number succeeds and only the
             // range check for the count stops it.
             s["Meta"]["Rarities"].append(parse(R"({"Name": "c", "BalanceMultiplier": 1, "UpgradeLevelCount": 2000000000,
                 "TournamentLevel": 1, "ChanceWeight": 1, "SortCapacity": 1, "GoldConversionValue": 1,
                 "RefundGemsPerCard": 1, "DonateCapacity": 1, "DonateRewardGold": 1, "DonateRewardXp": 1,
                 "BaseLevelCommon": 1, "BaseLevelRare": 1, "BaseLevelAdd": 1})"));
         },
         "/logic/settings.json: Meta/Rarities[0]/UpgradeLevelCount: 2000000000 lies outside 0..127"},
        {"shop item without a name",
         [](Json::Value&, Json::Value& s) {
             // The key the loader misses first in this item is Id, and that is the one named. The
             // path shows both indexes, shop entry and item.
             s["Shop"].append(parse(R"({"Type": 3, "IsSpecialOffer": 0, "Name": "gems", "Items": [{"Enabled": 1}]})"));
         },
         "/logic/settings.json: Shop[0]/Items[0]/Id: missing number"},
        {"shop cycle stack without a price",
         [](Json::Value&, Json::Value& s) {
             // With these three keys given, the missing price deep inside the cycle items is the
             // fault that gets reported.
             s["Globals"]["Shop"]["ShopEpicDayEventEnabled"] = 0;
             s["Globals"]["Shop"]["ShopEpicDayEventWeekdayIndex"] = 0;
             s["Globals"]["Shop"]["ShopEpicDayEventForceEnabled"] = 0;
             s["Globals"]["Shop"]["ShopCycleItems"] = parse(R"([{"ArenaMin": 0, "ArenaMax": 3, "ShopSpells":
                 [{"Rarity": 1, "Stacks": [{"StackSize": 1, "PriceGold": 1, "PriceGems": 1}]}]}])");
         },
         "/logic/settings.json: Globals/Shop/ShopCycleItems[0]/ShopSpells[0]/Stacks[0]/PriceGemsMissingSpell: "
         "missing number"},
        {"achievement entry as a number", [](Json::Value&, Json::Value& s) { s["Achievements"]["Achs"].append(4); },
         "/logic/settings.json: Achievements/Achs[0]: an object is needed, found a number"},
        {"clan chest without chests",
         [](Json::Value& l, Json::Value&) { l["ClanChest"]["Chests"] = Json::Value(Json::arrayValue); },
         "/logic/liveops.json: ClanChest/Chests: the clan chest is missing"},
        {"challenges as an array", [](Json::Value& l, Json::Value&) { l["Challenges"] = Json::Value(Json::arrayValue); },
         "/logic/liveops.json: Challenges: an object is needed, found an array"},
        {"four survival modes",
         [](Json::Value& l, Json::Value&) {
             for (int i = 0; i < 4; ++i) {
                 l["Survival"]["Modes"].append(Json::Value(Json::objectValue));
             }
         },
         "/logic/liveops.json: Survival/Modes: holds 4 elements, the table has room for 3"},
        {"five survival cards",
         [](Json::Value& l, Json::Value&) { l["Survival"]["Modes"].append(parse(R"({"Deck": [1, 2, 3, 4, 5]})")); },
         "/logic/liveops.json: Survival/Modes[0]/Deck: holds 5 elements, the table has room for 4"},
        {"challenge pool without units",
         [](Json::Value& l, Json::Value&) {
             // Deck has a CardsMin of 1 and therefore needs Units, while DeckEnemy with -1 needs
             // none. The message accordingly names Deck.
             l["Challenges"]["SP"] = parse(R"({"Defs": [], "Predef": [], "Items": [{"Id": 1, "DefId": 1, "World": 0,
                 "Type": 0, "AI": 0, "Name": "n", "Desc": "d", "Icon": "i", "Prob": 1,
                 "Deck": {"CardsMin": 1, "CardsMax": 2, "CardsProb": 0}, "DeckEnemy": {"CardsMin": -1},
                 "Events": []}]})");
         },
         "/logic/liveops.json: Challenges/SP/Items[0]/Deck/Units: missing array"},
    };
    std::vector<std::string> reported;
    // The observer is given the address of the local vector, so the list must exist for as long as
    // the observer is set.
    f::AppError::instance().setObserver(&observe, &reported);
    for (const Fault& fault : faults) {
        Json::Value liveops = minimalLiveops();
        Json::Value settings = minimalSettings();
        fault.edit(liveops, settings);
        // Emptied before the sample is loaded, so an error reported by that load would show up in
        // the comparison below as well.
        reported.clear();
        // A complete set has to be in place first; otherwise there would be nothing for the
        // refused load to damage, and the digest check would prove nothing.
        ASSERT_TRUE(loadSample());
        const uint32_t loaded = tableDigest();
        EXPECT_FALSE(loadJson(liveops, minimalStory(), settings)) << fault.what;
        // The refused set never replaces the loaded one, not even in part.
        EXPECT_TRUE(LogicStaticData::isLoaded()) << fault.what;
        EXPECT_EQ(tableDigest(), loaded) << fault.what;
        EXPECT_STREQ(LogicStaticData::getLoadError(), fault.message) << fault.what;
        // The fault must be reported exactly once and with the same text as the stored error, so a
        // second message for the same load fails too.
        EXPECT_EQ(reported, std::vector<std::string>{fault.message}) << fault.what;
    }
    // The list is about to go out of scope, so the observer that points to it is removed first.
    f::AppError::instance().setObserver(nullptr, nullptr);
}

TEST_F(StaticDataErrors, StoryFaultsAreNamedToo)
{
    Json::Value story = minimalStory();
    // The first rarity is a valid number and the second a string, so the path has to name
    // Rarities[1].
    story["ChestDropRates"].append(parse(R"({"Chest": 2, "Rarities": [1, "2"]})"));
    EXPECT_FALSE(loadJson(minimalLiveops(), story, minimalSettings()));
    EXPECT_STREQ(LogicStaticData::getLoadError(), "/logic/story.json: ChestDropRates[0]/Rarities[1]: a number is needed, found a string");

    // Starts again from a clean story; with the earlier bad row still in it, that row could be
    // reported instead of the scroll.
    story = minimalStory();
    story["Scrolls"].append(parse(R"({"Id": 1, "Rarity": 0})"));
    EXPECT_FALSE(loadJson(minimalLiveops(), story, minimalSettings()));
    EXPECT_STREQ(LogicStaticData::getLoadError(), "/logic/story.json: Scrolls[0]/AvailAtLevel: missing number");

    // A good load afterwards clears the fault.
    EXPECT_TRUE(loadJson(minimalLiveops(), minimalStory(), minimalSettings()));
    EXPECT_STREQ(LogicStaticData::getLoadError(), "");
}

// Optional keys of another type take their default instead of failing.
TEST_F(StaticDataErrors, OptionalKeysOfAnotherTypeTakeTheirDefault)
{
    Json::Value settings = minimalSettings();
    // The text "3" is not converted to a number: the value read back below is the default 1.
    settings["Globals"]["Clan"]["ClanChestBonusWithClanMate"] = "3";
    // A string in place of the whole language list counts as no list, so language 0 keeps the id
    // 0.
    settings["Languages"] = "none";
    Json::Value u = unit(1, 2);
    // The unit loads although this key has the wrong type, and the slots fall back to 4.
    // AvailableAtLevel is treated differently: as a required key it refuses the load when it is
    // text.
    u["Meta"]["ManaCostSlots"] = Json::Value(Json::arrayValue);
    settings["Units"].append(u);
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    EXPECT_EQ(LogicStaticData::getGlobals()->m_clanChestBonusWithClanMate, 1);
    EXPECT_EQ(LogicStaticData::getUnit(0)->m_manaCostSlots, 4);
    EXPECT_EQ(LogicStaticData::getLanguage(0)->m_id, 0);
}

// Hostile texts: deep nesting, huge numbers, truncation. None may crash, and
// a text that does not parse whole refuses the load.
TEST_F(StaticDataErrors, HostileTextsAreRefused)
{
    // An array opened 100000 times and never closed. A parser that recurses once per level without
    // a limit could run out of stack here.
    std::string deep(100000, '[');
    EXPECT_FALSE(LogicStaticData::loadFromTexts(deep.c_str(), deep.c_str(), deep.c_str()));
    // All three texts are equally broken, and the error names liveops, so that file is the first
    // to be refused.
    EXPECT_STREQ(LogicStaticData::getLoadError(), "/logic/liveops.json: not valid JSON");
    // No set was loaded before in this test, so after the refusal there must be none at all.
    EXPECT_FALSE(LogicStaticData::isLoaded());

    // Liveops and story are valid here, so that a refusal can only come from the shortened
    // settings.
    const std::string liveops = write(minimalLiveops());
    const std::string story = write(minimalStory());
    const std::string& text = sample().settings;
    // The cuts leave one character, a third, a half, and all but the last three characters, so the
    // text breaks off at the start, in the middle and just before its end.
    for (size_t cut : {size_t(1), text.size() / 3, text.size() / 2, text.size() - 3}) {
        const std::string part = text.substr(0, cut);
        EXPECT_FALSE(LogicStaticData::loadFromTexts(liveops.c_str(), story.c_str(), part.c_str())) << cut;
        EXPECT_STREQ(LogicStaticData::getLoadError(), "/logic/settings.json: not valid JSON") << cut;
    }

    Json::Value settings = minimalSettings();
    Json::Value u = unit(3, 0);
    // The value is 2 to the power of 32 plus 2. This key has no range check like that of
    // CardDataId, so the load succeeds and only the low 32 bits remain, which is 2.
    u["Meta"]["AvailableAtLevel"] = Json::Value(Json::Int64(4294967296LL + 2));
    settings["Units"].append(u);
    ASSERT_TRUE(loadSettings(settings));
    EXPECT_EQ(LogicStaticData::getUnit(0)->m_availableAtLevel, 2);
}
