// The packs the build makes from data/: every slot opens with a valid
// checksum, and the language, CSV and frame readers find their content.
#include "support/PackFixture.h"

#include "foundation/resources/AtlasFrames.h"
#include "foundation/data/csv/CsvRow.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/data/csv/CsvTable.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/resources/StaticData.h"
#include "foundation/text/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using kv::Localization;
using f::ResourcePack;

// Each test starts with the built packs open, so its body can read any slot directly. The member
// m_dir is constructed before SetUp and destroyed after TearDown, so the private directory covers
// the whole time the packs are in use.
class PacksSampleData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Documents must not shadow the built packs.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        // The position in this list is the slot number, so the order matters: live.bin lands in
        // slot 4, the slot the tests below pass to their loads. The list needs one entry for each
        // slot up to SLOT_COUNT, or the loop reads past its end.
        const char* const files[] = {"data.bin", "tex_SD/RAW.bin", "tex_SD/PVRTC.bin", "audio.bin", "live.bin"};
        for (int slot = 0; slot < ResourcePack::SLOT_COUNT; ++slot) {
            // open reports success as 0. A fatal failure here makes googletest skip the test body,
            // so no test runs on a half-opened set, while TearDown still runs.
            ASSERT_EQ(ResourcePack::open(files[slot], slot), 0) << files[slot] << " in " << KV_BUILD_DATA_DIR;
        }
    }

    // The bundle directory outlives the fixture object, so it is put back for whichever test runs
    // next.
    void TearDown() override { f::File::setBundleDirectory(nullptr); }

    packtest::PackDir m_dir; // private Documents; restores everything afterwards
};

TEST_F(PacksSampleData, EveryPackIsValid)
{
    for (int slot = 0; slot < ResourcePack::SLOT_COUNT; ++slot) {
        EXPECT_TRUE(ResourcePack::isValid(slot, true)) << slot;
        EXPECT_TRUE(ResourcePack::contains("/pack.txt", slot)) << slot;
    }
}

TEST_F(PacksSampleData, EnglishWithLiveOverlay)
{
    // The language is selected only for the load and then set to NO_LANGUAGE, so the choice does
    // not carry over into other tests. The loaded texts outlast that reset, as the lookups below
    // rely on.
    Localization::setCurrentLanguage(0);
    kv::StaticData::loadLanguageAndFonts();
    Localization::setCurrentLanguage(Localization::NO_LANGUAGE);

    // Indexes 0-1999 and the named ids, then the overlay's records.
    ASSERT_GE(Localization::getTextCount(), 2003);
    for (int32_t index = 0; index < 2000; ++index) {
        ASSERT_FALSE(Localization::getTextByIndex(index).isEmpty()) << index;
    }
    EXPECT_STREQ(Localization::getTextByIndex(611).c_str(), "Overtime!");
    EXPECT_STREQ(Localization::getText("TID_RARITY_EPIC"), "Epic");
    // The live overlay wins over the base text for an id both have, and it can add ids of its own:
    // TID_LIVE_EVENT has no text in the French test, which loads no overlay.
    EXPECT_STREQ(Localization::getText("TID_NORMAL"), "Normal (live)");
    EXPECT_STREQ(Localization::getText("TID_LIVE_EVENT"), "Weekend event");
    // The id and the number 1929 give different texts here, so a lookup by name and one by index
    // cannot be swapped for each other once an overlay is loaded.
    EXPECT_STREQ(Localization::getText("TID_TXT_1929"), "%d friends are online");
    EXPECT_STREQ(Localization::getTextByIndex(1929).c_str(), "%d friends online");

    // Texts used as formats take the arguments their callers pass.
    EXPECT_STREQ(f::SafeFormat::format(Localization::getTextByIndex(1790).c_str(), {1, 1}).c_str(), "1d 1h ago");
    EXPECT_STREQ(f::SafeFormat::format(Localization::getTextByIndex(1791).c_str(), {2, 1}).c_str(), "2h 1m ago");
    EXPECT_STREQ(f::SafeFormat::format(Localization::getTextByIndex(1756).c_str(), {50}).c_str(), "50m ago");
    // The argument is a string, so the number arrives already formatted and the text supplies just
    // the leading x.
    EXPECT_STREQ(f::SafeFormat::format(Localization::getTextByIndex(1691).c_str(), {"1.5"}).c_str(), "x1.5");
    EXPECT_TRUE(f::SafeFormat::check(Localization::getTextByIndex(1794).c_str(), {"Spark"}));
    EXPECT_TRUE(f::SafeFormat::check(Localization::getTextByIndex(1723).c_str(), {1, 2, 3}));
}

TEST_F(PacksSampleData, FrenchWithoutOverlay)
{
    Localization::load("/gen/lang/fr.bin", "/gen/lang/fr.bin", 4);
    // The English indexes, the search tips, the challenge tiers, the unit and chest names and the
    // layouts' own words included.
    EXPECT_EQ(Localization::getTextCount(), 2992);
    EXPECT_STREQ(Localization::getText("TID_UI_TAP_TO_UNLOCK"), "Touchez pour ouvrir");
    EXPECT_STREQ(Localization::getText("TID_UNIT_TWIG_ARCHER"), "Twig Archer");
    // The two escaped bytes are the UTF-8 form of a capital E with an acute accent. The second
    // escape ends at the p because p is not a hexadecimal digit.
    EXPECT_STREQ(Localization::getText("TID_RARITY_EPIC"), "\xc3\x89pique");
    // An id without a text comes back as the id itself. The tests that compare a text with its own
    // id use this to detect a missing record.
    EXPECT_STREQ(Localization::getText("TID_LIVE_EVENT"), "TID_LIVE_EVENT");
    EXPECT_TRUE(f::SafeFormat::check(Localization::getTextByIndex(1790).c_str(), {1, 1}));
}

TEST_F(PacksSampleData, AlertTextsAndChallengeTiersInBothLanguages)
{
    // The system alerts and toasts read these by number: a real text each.
    const int32_t alertTexts[] = {593,  688,  782,  783,  1801, 1802, 1803, 1804, 1833, 1834, 1835,
                                  1836, 1837, 1838, 1999, 2000, 2001, 2003, 2004, 2005};
    // The challenge intro finds its tier by name wherever the table puts it.
    const char* const tiers[] = {"TID_NORMAL", "TID_CHALLENGING", "TID_EXPERT"};
    const struct {
        const char* pack;
        const char* placeholder;
        const char* challenging;
    } languages[] = {{"/gen/lang/en.bin", "Text ", "Challenging"}, {"/gen/lang/fr.bin", "Texte ", "Difficile"}};
    for (const auto& language : languages) {
        // Clearing first keeps the previous language's texts from answering for ids or numbers
        // that this pack lacks.
        Localization::clear();
        ASSERT_TRUE(Localization::load(language.pack, nullptr, 4)) << language.pack;
        for (int32_t index : alertTexts) {
            const String& text = Localization::getTextByIndex(index);
            EXPECT_FALSE(text.isEmpty()) << language.pack << " " << index;
            // The placeholder carries its trailing space, so only a numbered filler such as "Text
            // 593" is refused, not a real text whose first word merely begins with the same
            // letters.
            EXPECT_FALSE(text.startsWith(language.placeholder)) << language.pack << " " << index;
            EXPECT_FALSE(text.startsWith("TID_")) << language.pack << " " << index;
        }
        for (const char* tier : tiers) {
            // getText returns the id when it finds nothing, so a result that differs from the id
            // proves the tier has a record.
            EXPECT_STRNE(Localization::getText(tier), tier) << language.pack;
        }
        EXPECT_STREQ(Localization::getText("TID_CHALLENGING"), language.challenging);
        EXPECT_STRNE(Localization::getTextByIndex(2001).c_str(), language.challenging)
            << "the login alert's button is not a difficulty";
    }
    Localization::clear();
}

TEST_F(PacksSampleData, HelpFormTitlesAreWrittenInBothLanguages)
{
    // Texts 1176-1192 title the support form; none may stay a placeholder.
    const struct {
        const char* pack;
        const char* placeholder;
    } languages[] = {{"/gen/lang/en.bin", "Text "}, {"/gen/lang/fr.bin", "Texte "}};
    for (const auto& language : languages) {
        Localization::clear();
        ASSERT_TRUE(Localization::load(language.pack, nullptr, 4)) << language.pack;
        // Both ends are included, which makes 17 texts for each language.
        for (int32_t index = 1176; index <= 1192; ++index) {
            const String& text = Localization::getTextByIndex(index);
            EXPECT_FALSE(text.isEmpty()) << language.pack << " " << index;
            EXPECT_FALSE(text.startsWith(language.placeholder)) << language.pack << " " << index;
        }
    }
    Localization::clear();
}

TEST_F(PacksSampleData, BillingPackages)
{
    std::unique_ptr<kv::CsvTable> table(kv::CsvTable::load("/logic/csv/billing_packages.csv", 4));
    const kv::CsvSheet* sheet = table->getSheet();
    ASSERT_NE(sheet, nullptr);
    const int32_t name = sheet->findColumn("Name");
    const int32_t tid = sheet->findColumn("TID");
    const int32_t diamonds = sheet->findColumn("Diamonds");
    const int32_t shop = sheet->findColumn("Shop");
    // findColumn gives a negative number for a missing header, so the four columns are confirmed
    // before they index any row.
    ASSERT_TRUE(name >= 0 && tid >= 0 && diamonds >= 0 && shop >= 0);
    // This has to be fatal, since the lines below read rows 6 and 7 directly.
    ASSERT_EQ(sheet->getRowCount(), 8);
    EXPECT_EQ(sheet->getRow(0)->getString(name), "gems_1");
    EXPECT_EQ(sheet->getRow(0)->getInt(diamonds), 80);
    // Row 6 is a package with no diamonds, so zero in that column is valid data and not a sign of
    // a failed read.
    EXPECT_EQ(sheet->getRow(6)->getInt(shop), 1);
    EXPECT_EQ(sheet->getRow(6)->getInt(diamonds), 0);
    EXPECT_EQ(sheet->getRow(7)->getInt(shop), 2);
    // The names are resolved through the loaded language, so English must be in place before the
    // loop compares each text with its id.
    Localization::load("/gen/lang/en.bin", nullptr, 4);
    for (int32_t i = 0; i < sheet->getRowCount(); ++i) {
        const std::string& id = sheet->getRow(i)->getString(tid);
        EXPECT_STRNE(Localization::getText(id.c_str()), id.c_str()) << id;
    }
}

TEST_F(PacksSampleData, SystemSkinFrames)
{
    f::Ui::AtlasFrames frames;
    ASSERT_TRUE(frames.load("/gen/system/ui.def"));
    EXPECT_EQ(frames.getCount(), 2u);
    // findFrame returns a zero-based position, so 1 is the second of the two frames, and the same
    // name must also lead to that frame's record.
    EXPECT_EQ(frames.findFrame("btn_00.png"), 1);
    EXPECT_EQ(frames.findFrameRecord("btn_00.png")->height, 32.0f);
}

} // namespace
