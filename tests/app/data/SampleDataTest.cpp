/*
 * Checks the built sample packs against what the game code asks of them: version numbers, content
 * fingerprint, layout nodes, translated texts and store products. The fixture points the file
 * layer at the build's data folder and mounts two packs in fixed slots, and the tests then read
 * through the game's own loaders. Two of them also compare packed data with plain files on disk:
 * the source tree for text ids and the store's catalogue for products. The text and static tables
 * are global state, so the tests that load them also clear them. The fingerprint test works on
 * small in-memory maps and needs no pack.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/server/VersionInfo.h"
#include "foundation/data/csv/CsvRow.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/data/csv/CsvTable.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "tools/lib/ContentFingerprint.h"

namespace {

// Holds no members, because what it sets up lives in the static state of File and ResourcePack.
// Each test therefore mounts the packs anew and has to leave nothing mounted for the next one.
class SampleDataTest : public testing::Test {
protected:
    // A failed assertion here makes the test framework skip the test body but still run TearDown.
    void SetUp() override
    {
        // Has to come before the opens, which name their packs without a folder.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        // The second argument is the slot, and the tests repeat it when they load from this pack:
        // the language files and the billing table are both asked for with 4.
        ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
    }
    // Undoes SetUp in reverse order, so the bundle directory is reset only after both packs are
    // closed.
    void TearDown() override
    {
        f::ResourcePack::close(4);
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
    }
};

// The sample packs carry the versions and the content fingerprint the data
// build wrote; to the local server the numbers go out as 0.
TEST_F(SampleDataTest, VersionsAndFingerprintOfTheSamplePacks)
{
    const kv::ClientVersionInfo info = kv::readVersionInfo(2);
    // The expected numbers are pinned, so raising a version in the sample data means changing them
    // here as well.
    EXPECT_EQ(info.versions.major, 1);
    EXPECT_EQ(info.versions.content, 4);
    EXPECT_EQ(info.versions.build, 12);
    // 64 hex digits stand for 32 bytes. The length is asserted separately because the digit check
    // below would also pass on an empty string.
    ASSERT_EQ(info.contentHash.size(), 64u) << info.contentHash;
    // Only lower-case digits are accepted; a single "A" would be found and fail the check.
    EXPECT_EQ(info.contentHash.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The hash has to be the same for both arguments, even though the numbers sent may differ.
    EXPECT_EQ(kv::readVersionInfo(0).contentHash, info.contentHash);
}

TEST(ContentFingerprint, EveryChangeOfTheResourcesChangesIt)
{
    using Resources = std::map<std::string, std::vector<uint8_t>>;
    const Resources base = {{"/a.json", {1, 2, 3}}, {"/b.csv", {4}}};
    // Each entry differs from the base in one way. In the last one the contents joined together
    // are still 1, 2, 3, 4, so a hash over the bare bytes would not notice; the fourth adds no
    // bytes at all, so the name itself has to count.
    const Resources changes[] = {
        {{"/a.json", {1, 2, 4}}, {"/b.csv", {4}}},          // a byte
        {{"/a.json", {1, 2, 3}}, {"/c.csv", {4}}},          // a name
        {{"/a.json", {1, 2, 3}}},                           // one removed
        {{"/a.json", {1, 2, 3}}, {"/b.csv", {4}}, {"/d", {}}},  // an empty one added
        {{"/a.json", {1, 2}}, {"/b.csv", {3, 4}}},          // a byte moved across the boundary
    };
    const std::string fingerprint = kv::contentFingerprint(base);
    EXPECT_EQ(fingerprint.size(), 64u);
    std::vector<std::string> seen{fingerprint};
    for (const Resources& changed : changes) {
        const std::string other = kv::contentFingerprint(changed);
        // Compares with every earlier fingerprint and not just the base, so two changes that
        // collide with each other fail too: 1 + 2 + 3 + 4 + 5 = 15 comparisons for the five
        // changes.
        for (const std::string& earlier : seen) {
            EXPECT_NE(other, earlier);
        }
        seen.push_back(other);
    }
    // The exact text is compared, including the closing newline.
    EXPECT_EQ(kv::contentFingerprintJson("ab"), "{\"sha\":\"ab\"}\n");
}

// The layouts of the stand-ins and the registered states read whole, with
// the nodes their screens bind.
TEST_F(SampleDataTest, StandInLayoutsReadWithTheirNodes)
{
    struct Case {
        const char* path;
        std::vector<const char*> nodes;
    };
    // Renaming or removing one of these nodes in a layout fails here, so a layout edit and this
    // table have to change together.
    const Case cases[] = {
        {"/ui/game/cheat.txt", {"PANEL", "TITLE", "CLOSE"}},
        {"/ui/misc/bsod.txt", {"TEXT", "HELP"}},
        {"/ui/menu/navigation.txt", {"NAVBAR", "NAV0", "NAV5", "FRAXLE"}},
        {"/ui/menu/profiles/top_profile.txt", {"RESOURCEBAR", "BASE_1", "BASE_2", "COINS", "GEMS", "XPBAR"}},
        {"/ui/menu/profiles/side_profile.txt", {"SIDEBAR", "OPTIONS_NODE", "INBOX_NUMBER"}},
        {"/ui/menu/screen/shop.txt", {"SCREEN0"}},
        {"/ui/menu/screen/deck.txt", {"SCREEN1"}},
        {"/ui/menu/screen/main.txt", {"SCREEN2", "PLAY"}},
        {"/ui/menu/screen/social.txt",
         {"SCREEN3", "SOCIAL_HEADER", "IN_CLAN", "OUT_CLAN", "TIMELINE", "CONTENT", "BUTTONS", "BUTTON_SAY",
          "NODE_REQUEST", "BUTTON_FRIENDLY", "BUTTON_FIND", "BUT_2V2", "CHEST_BASE", "TIMENODE", "CONTENTS"}},
        {"/ui/menu/screen/challenges.txt", {"SCREEN4"}},
        {"/ui/menu/screen/replays.txt", {"SCREEN5"}},
        {"/ui/menu/screen/progress.txt", {"PPROGRESS"}},
        {"/ui/menu/screen/locked.txt", {"TEXT"}},
        {"/ui/menu/clan/clanNotaMember.txt", {"NOT_A_MEMBER", "NO_TRIBE_BASE", "BUTTON_JOIN", "BUTTON_CREATE"}},
        {"/ui/menu/clan/itemClanSearch.txt", {"ITEM_SEARCH"}},
        {"/ui/menu/clan/clanCreate.txt",
         {"BASE", "BUTTON_CREATE", "BUTTON_CANCEL", "BUTTON_EDIT", "BUTTON_ICON", "TROPHY_NODE", "TYPE_NODE",
          "ICON_NODE", "EDIT_HEADER", "CREATE_HEADER", "FORM", "WAIT", "TF_NAME", "TF_DESC", "TF_LOCATION"}},
        {"/ui/menu/region/region.txt", {"REG_BASE", "REG_MEMBERLIST"}},
        {"/ui/menu/region/regionmember.txt", {"REG_ITEM_MEMBER", "NAME"}},
        {"/ui/menu/popup/popupFriendlyChallengeRequest.txt",
         {"BASE_REQUEST", "MESSAGE", "MESSAGE_TXT", "SEND", "CANCEL", "LOADING"}},
        {"/ui/menu/popup/popupFriendlyChallengeReceived.txt",
         {"BASE_RECEIVED", "FRIEND_NAME", "MESSAGE", "MESSAGE_TXT", "ACCEPT", "DECLINE"}},
        {"/ui/menu/timeline/itemChatOthers.txt", {"ITEM_CHAT_OTHER", "NAME", "TEXT", "DATE"}},
        {"/ui/menu/timeline/itemChatOwn.txt", {"ITEM_CHAT_OWN", "NAME", "TEXT", "DATE"}},
        {"/ui/menu/timeline/itemFriendly.txt", {"ITEM_FRIENDLY", "BUTTON_OK", "BUTTON_CANCEL", "ACCEPT", "CANCEL"}},
        {"/ui/menu/timeline/itemJoinRequest.txt", {"ITEM_JOINREQ", "BUTTON_NODE", "INFO"}},
        {"/ui/menu/timeline/itemDonateSpells.txt", {"ITEM_DONATE", "BAR", "BAR_VALUE", "MY_DONATES", "BUTTON_OK"}},
        {"/ui/menu/timeline/itemReplay2v2.txt", {"REPLAY_NODE_2V2", "ITEM_TEXT", "ITEM_REPLAY", "PLAYER2"}},
        {"/ui/menu/profile.txt", {"ENTER_NAME"}},
        {"/ui/menu/clan/playerInfo.txt",
         {"PLAYER_INFO", "BG", "LOADING", "BASE_INFO", "NAME", "LEVEL", "TROPHIES", "INFO", "WINS", "WINS_THREE",
          "TROPH_SEAS_BEST", "TROPHIES_BEST", "DONATIONS_TOTAL", "FAV_CLONE", "CARDS_FOUND", "INFO_SEASON",
          "PRESTIGE", "SEASONPREV", "SEASONBEST", "INFO_TOWER", "TOWER_HP_VAL", "TOWER_DMG_VAL", "TOWER_HITSP_VA1",
          "TOWER_HITSP_VA2", "CLAN_INFO", "CLAN_NAME", "CLAN_ROLE", "CLAN_ICON", "SQUAD_INFO", "BG0", "BG7",
          "LVL0", "LVL7", "AVGCOST", "SQUAD_TROPHIES", "ADMIN", "BUTTON_KICK", "BUTTON_PROMOTE", "ADMIN_ROLE",
          "ROLE0", "ROLE1", "ROLE2", "CANCEL", "STATUS_ONLINE", "STATUS_INBATTLE", "SEASON_EGG_ICON",
          "BUTTON_FRIENDLY"}},
        {"/ui/menu/clan/popConfirmKick.txt",
         {"BASE", "TEMPLATE_BASE", "TEMPLATE_HEADER", "TEMPLATE0", "TEMPLATE1", "TEMPLATE2", "MESSAGE_NODE",
          "MESSAGE_HEADER", "MESSAGE_BG", "MESSAGE", "OK", "CANCEL"}},
        {"/ui/menu/clan/pop2v2type.txt",
         {"BASE", "B_QUICK", "B_W_CLAN_M", "B_W_FRIEND", "B_CANCEL", "CLAN_ICON", "CLAN_INFO", "FRIENDS_ONLINE"}},
        {"/ui/menu/leaderboard/leaderboard.txt",
         {"BASE", "HEADER", "LB_TYPE", "LB_TYPE_TEXT", "TAB_PLAYERS", "TAB_TRIBES", "TAB_SOCIAL", "FACEBOOK",
          "GEM_ICON", "GEM_AMOUNT", "LOADING", "EMPTY_TITLE", "SEASONTIMER_HEA", "SEASONTIMER", "MEMBERLIST"}},
        {"/ui/menu/leaderboard/itemmember.txt",
         {"ITEM_MEMBER", "PROFILE_ICON", "TOP123", "POSITION", "POS_DIFF_UP", "POS_DIFF_DOWN", "POS_PREV_ICON",
          "CLAN_ICON", "STATUS_ONLINE", "STATUS_INBATTLE", "NAME", "CLAN_NAME", "MCOUNT", "MCOUNT_ICON", "TROPHIES",
          "TROPHY_ICON", "SEASON_EGG_ICON", "SEASON_EGG_BOOS"}},
        {"/ui/menu/timeline/popFriendlyBattle.txt",
         {"BASE", "DESC", "OK", "CANCEL", "TEXT", "DATA", "DESC_NO_TRIBE", "OK_NO_TRIBE"}},
        {"/ui/menu/timeline/popShareReplay.txt",
         {"BASE", "DESC", "OK", "CANCEL", "TEXT", "DATA", "DESC_NO_TRIBE", "OK_NO_TRIBE"}},
        {"/ui/menu/popup/popupReceivedDonations.txt", {"BASE", "BAR", "BAR_VALUE", "CARD_SLOT", "MEMBERLIST"}},
        {"/ui/menu/popup/popupReceivedDonations_itemmember.txt", {"ITEM_MEMBER", "NAME", "COUNT"}},
        {"/ui/menu/friendScoreList.txt", {"FRIEND_SCORES", "TOPLIST"}},
    };
    for (const Case& c : cases) {
        // A fresh parent for each layout, so a node left from an earlier file cannot satisfy a
        // lookup in this one.
        f::UINode parent;
        std::string error;
        // An unreadable layout ends the whole test, while a missing node below is only recorded,
        // so one run lists all the missing names of the layouts it reads.
        ASSERT_TRUE(f::UILayoutLoader::loadFile(c.path, &parent, false, &error)) << c.path << ": " << error;
        for (const char* node : c.nodes) {
            EXPECT_NE(parent.findChild(node, false), nullptr) << c.path << " " << node;
        }
    }
}

// The system alerts' and the shutdown notice's texts are written in both
// languages (no placeholder left).
TEST_F(SampleDataTest, AlertTextsAreWrittenInBothLanguages)
{
    // The placeholder keeps its trailing space: "Text 593" is caught, while a real text starting
    // with "Textile" is not.
    const struct {
        const char* pack;
        const char* placeholder;
    } languages[] = {{"/gen/lang/en.bin", "Text "}, {"/gen/lang/fr.bin", "Texte "}};
    const int32_t indexes[] = {593, 688, 782, 783, 1801, 1802, 1803, 1804, 1833, 1834, 1835, 1836, 1837, 1838, 1999};
    for (const auto& language : languages) {
        // Drops the previous language first, so its texts cannot stand in for ones this pack
        // lacks.
        kv::Localization::clear();
        ASSERT_TRUE(kv::Localization::load(language.pack, nullptr, 4)) << language.pack;
        for (int32_t index : indexes) {
            const String& text = kv::Localization::getTextByIndex(index);
            EXPECT_FALSE(text.isEmpty()) << language.pack << " " << index;
            EXPECT_FALSE(text.startsWith(language.placeholder)) << language.pack << " " << index;
        }
    }
    kv::Localization::clear();
}

// Every text id the sample tables and layouts name, and every text index the
// screens, toasts, notifications and battle modes read, has a real text in
// English and French (no id shown raw, no "Text N"); French has a text
// wherever English has one.
TEST_F(SampleDataTest, TextsTheGameAsksForAreWrittenInBothLanguages)
{
    namespace fs = std::filesystem;
    // The ids are gathered from the source tree, not from the mounted packs, while the texts they
    // are checked against come from the packs.
    const fs::path data = fs::path(KV_TEST_DATA_DIR) / ".." / ".." / "data";
    std::set<std::string> ids;
    // The last character may not be an underscore, so "TID_SHOP_" yields "TID_SHOP", and a bare
    // "TID_" does not match.
    const std::regex idPattern("TID_[A-Z0-9_]*[A-Z0-9]");
    for (const char* folder : {"data.bin/ui", "data.bin/level", "live.bin/logic"}) {
        // Checked first because the directory iterator throws on a folder that does not exist.
        ASSERT_TRUE(fs::is_directory(data / folder)) << (data / folder);
        for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::ifstream in(entry.path());
            // The extra parentheses around the first argument keep this from being parsed as a
            // function declaration.
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(content.begin(), content.end(), idPattern), end; it != end; ++it) {
                ids.insert(it->str());
            }
        }
    }
    // Guards against a scan that finds little or nothing, which would let the id loop below pass
    // without checking anything.
    ASSERT_GT(ids.size(), 200u);
    // Bots by rating, notifications, challenge banners and panels, battle
    // messages, tutorial stages, the hub's locks and toasts, the TV, clans.
    std::vector<int32_t> indexes = {107,  108,  109,  110,  514,  516,  518,  519,  520,  521,  522,  523,
                                    524,  525,  531,  532,  533,  534,  535,  612,  613,  614,  615,  736,
                                    737,  743,  874,  884,  896,  897,  898,  899,  957,  958,  959,  961,
                                    977,  978,  979,  980,  981,  982,  983,  997,  1001, 1002, 1098, 1139,
                                    1140, 1699, 1700, 1701, 1702, 1703, 1704, 1705, 1747, 1781, 1782, 1793,
                                    1806, 1848, 1870, 1912};
    // Both ends are included, which adds 32 indexes.
    for (int32_t bot = 421; bot <= 452; ++bot) {
        indexes.push_back(bot);
    }
    std::vector<std::string> english;  // filled by the first pass
    for (const char* pack : {"/gen/lang/en.bin", "/gen/lang/fr.bin"}) {
        // The first pass is recognised by the still empty list, so the English pack has to stay
        // first in the loop.
        const bool isEnglish = english.empty();
        kv::Localization::clear();
        ASSERT_TRUE(kv::Localization::load(pack, nullptr, 4)) << pack;
        for (const std::string& id : ids) {
            const std::string text = kv::Localization::getText(id.c_str());
            // An id that comes back unchanged counts as having no text.
            EXPECT_NE(text, id) << pack << " has no text for " << id;
            EXPECT_FALSE(kv::Localization::isPlaceholder(text.c_str())) << pack << " " << id;
        }
        for (int32_t index : indexes) {
            const String& text = kv::Localization::getStoredText(index);
            EXPECT_FALSE(text.isEmpty()) << pack << " " << index;
            EXPECT_FALSE(kv::Localization::isPlaceholder(text.c_str())) << pack << " " << index << ": " << text.c_str();
        }
        const int32_t count = kv::Localization::getTextCount();
        for (int32_t index = 0; index < count; ++index) {
            const std::string text = kv::Localization::getStoredText(index).c_str();
            if (isEnglish) {
                // Every index is pushed, placeholders included, so that position N in the list
                // stays text N.
                english.push_back(text);
            } else if (static_cast<size_t>(index) < english.size()) {
                // The two states must be equal, so this fails in both directions: also when French
                // has a real text where English has a placeholder. French texts past the end of
                // the English list are not compared.
                EXPECT_EQ(kv::Localization::isPlaceholder(text.c_str()),
                          kv::Localization::isPlaceholder(english[static_cast<size_t>(index)].c_str()))
                    << "French text " << index << " against English \"" << english[static_cast<size_t>(index)] << "\"";
            }
        }
    }
    kv::Localization::clear();
}

// One set of store ids: every shop item sold for money names a product of
// the billing table (which the server validates) and of the store's catalogue.
TEST_F(SampleDataTest, ShopStoreIdsAreProductsOfTheBillingTableAndTheStore)
{
    ASSERT_TRUE(LogicStaticData::load()) << LogicStaticData::getLoadError();
    std::set<std::string> billing;
    // The loader returns a raw pointer; the smart pointer frees the table even when an assertion
    // leaves the test early.
    std::unique_ptr<kv::CsvTable> table(kv::CsvTable::load("/logic/csv/billing_packages.csv", 4));
    ASSERT_NE(table, nullptr);
    const kv::CsvSheet* sheet = table->getSheet();
    ASSERT_NE(sheet, nullptr);
    for (int32_t i = 0; i < sheet->getRowCount(); ++i)
        billing.insert(sheet->getRow(i)->getString(sheet->findColumn("Name")));
    Json::Value catalogue;
    std::ifstream file(std::string(KV_BUILD_DATA_DIR) + "/store/catalogue.json");
    ASSERT_TRUE(file.good());
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), file, &catalogue, nullptr));
    int32_t sold = 0;
    // Probes ids 1000 to 1099; an id without a product name is skipped as not sold for money.
    for (int32_t id = 1000; id < 1100; ++id) {
        const std::string product = LogicStaticData::getShopItemProductName(id).c_str();
        if (product.empty())
            continue;
        SCOPED_TRACE(id);
        // Counted so that the test cannot pass with every id skipped.
        ++sold;
        EXPECT_EQ(billing.count(product), 1u) << product;
        // The products are looked up as member names of an object. If "products" were absent, the
        // lookup would give a null value without members, and the check would fail.
        EXPECT_TRUE(catalogue["products"].isMember(product)) << product;
    }
    EXPECT_GT(sold, 0);
    LogicStaticData::unload();
}

}  // namespace
