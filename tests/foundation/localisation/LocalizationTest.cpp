/*
 * Checks the language pack path from end to end: texts are built into packs, written to disk,
 * opened in numbered slots and looked up by id, by hash or by index. Slot 0 carries the base pack
 * and slot 4 an optional overlay, and the tests open slots before they load. The text table,
 * current language, font loader, hooks and report observers are static state shared between tests,
 * so tests clear or reset what they touch. Later tests cover refused packs and fallback, language
 * and font choice, raw resource reads, reports of missing texts, and the language's forms for
 * values and time spans.
 */
#include "support/PackFixture.h"

#include "foundation/system/AppError.h"

#include "tools/lib/LanguagePackWriter.h"
#include "foundation/localisation/Localization.h"
#include "foundation/localisation/TextParts.h"
#include "foundation/text/TimeSpan.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/ResourcePackWriter.h"
#include "foundation/resources/StaticData.h"
#include "foundation/text/String.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kv::LanguagePackWriter;
using kv::Localization;
using packtest::Bytes;
using packtest::PackDir;

// Shared fixture: writes packs through m_dir, opens them by bare file name and loads the table
// from them. Base and overlay store their texts under the same resource name, so the slot number
// alone tells them apart.
class PacksLocalization : public ::testing::Test {
protected:
    // Writes pack file name holding resource "/gen/lang/en.bin" with bytes.
    void writeLanguagePack(const char* file, const Bytes& bytes, int32_t kind = f::ResourcePackWriter::KindAuto)
    {
        f::ResourcePackWriter writer;
        writer.add("/gen/lang/en.bin", bytes.data(), static_cast<uint32_t>(bytes.size()), kind);
        m_dir.write(file, writer.build());
    }

    // Eight texts, "base 0" to "base 7", at indexes 0 to 7. Tests below depend on the count of 8
    // and on the texts being 6 bytes long, so a change here also changes the byte offsets and the
    // expected messages in RefusedPacks.
    static Bytes baseTexts()
    {
        LanguagePackWriter writer;
        for (int i = 0; i < 8; ++i) {
            writer.add("TID_BASE_" + std::to_string(i), "base " + std::to_string(i));
        }
        return writer.build();
    }

    // Opens base in slot 0 and, when overlay is not null, overlay in slot 4. A failed ASSERT
    // returns from this helper alone; the calling test carries on and then fails in its own
    // checks.
    void openSlots(const Bytes& base, const Bytes* overlay)
    {
        writeLanguagePack("data.bin", base);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        if (overlay != nullptr) {
            writeLanguagePack("live.bin", *overlay);
            ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
        }
    }

    // Clears first because the table is static and may still hold an earlier load. Slot 4 is named
    // even when nothing is open there, and the result is dropped, so callers check the table
    // instead.
    static void load()
    {
        Localization::clear();
        Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", 4);
    }

    PackDir m_dir;
};

TEST_F(PacksLocalization, ShortIdsComeBackWithoutHashing)
{
    // Even when the table holds the hashes of "" and "x".
    LanguagePackWriter writer;
    writer.add("", "empty id");
    writer.add("x", "one byte");
    writer.add("xy", "two bytes");
    openSlots(writer.build(), nullptr);
    load();
    const String empty;
    const String one("x");
    // Addresses are compared, not contents: for an id under two bytes the String form hands back
    // the very argument it was given. The caller's String must therefore outlive the returned
    // reference.
    EXPECT_EQ(&Localization::getText(empty), &empty);
    EXPECT_EQ(&Localization::getText(one), &one);
    EXPECT_STREQ(Localization::getText("x"), "x");
    EXPECT_STREQ(Localization::getText(""), "");
    EXPECT_EQ(Localization::getText(static_cast<const char*>(nullptr)), nullptr);
    // Two bytes is the shortest id that reaches the table; the one-byte and empty ids above come
    // back as they are although records exist for them.
    EXPECT_STREQ(Localization::getText("xy"), "two bytes");
}

// Overlay records are appended after the base ones instead of replacing them in place. Lookup by
// id then finds the overlay's record, while lookup by index still reaches the base text.
TEST_F(PacksLocalization, OverlayWinsByIdNotByIndex)
{
    LanguagePackWriter overlay;
    overlay.add("TID_BASE_5", "live 5");
    overlay.add("TID_NEW", "live only");
    const Bytes overlayBytes = overlay.build();
    openSlots(baseTexts(), &overlayBytes);
    load();

    // 8 base records plus 2 overlay records. "TID_BASE_5" is counted twice: index 5 keeps "base 5"
    // and index 8 holds "live 5".
    EXPECT_EQ(Localization::getTextCount(), 10);
    EXPECT_STREQ(Localization::getText("TID_BASE_5"), "live 5");
    EXPECT_STREQ(Localization::getTextByIndex(5).c_str(), "base 5");
    EXPECT_STREQ(Localization::getTextByIndex(8).c_str(), "live 5");
    EXPECT_STREQ(Localization::getText("TID_NEW"), "live only");
    EXPECT_STREQ(Localization::getText(String("TID_BASE_2")).c_str(), "base 2");
    const String missing("TID_MISSING");
    // An id that is not found also returns the caller's own String, so the id itself is what
    // appears on screen.
    EXPECT_EQ(&Localization::getText(missing), &missing);
    // The hash lookup agrees with the id lookup: it gives the overlay's index 8, not the base's 5.
    EXPECT_EQ(Localization::findTextIndex(f::murmurHash2("TID_BASE_5")), 8);
}

TEST_F(PacksLocalization, MissingOverlayLoadsTheBase)
{
    openSlots(baseTexts(), nullptr);
    load();
    EXPECT_EQ(Localization::getTextCount(), 8);
    EXPECT_STREQ(Localization::getText("TID_BASE_7"), "base 7");
}

// The same rule as for an overlay, but inside one pack: both records keep their index, and the id
// resolves to the later one.
TEST_F(PacksLocalization, LaterRecordWithTheSameIdWins)
{
    LanguagePackWriter writer;
    writer.add("TID_A", "first");
    writer.add("TID_A", "second");
    openSlots(writer.build(), nullptr);
    load();
    EXPECT_STREQ(Localization::getText("TID_A"), "second");
    EXPECT_STREQ(Localization::getTextByIndex(0).c_str(), "first");
}

// A label is never empty: an index with no text shows a stand-in naming it;
// a negative index asks for no text.
TEST_F(PacksLocalization, IndexOutsideTheTableShowsAStandIn)
{
    EXPECT_STREQ(Localization::getTextByIndex(0).c_str(), "[text 0]");
    openSlots(baseTexts(), nullptr);
    load();
    EXPECT_STREQ(Localization::getTextByIndex(-1).c_str(), "");
    EXPECT_STREQ(Localization::getTextByIndex(8).c_str(), "[text 8]");
    EXPECT_STREQ(Localization::getTextByIndex(1930).c_str(), "[text 1930]");
}

TEST_F(PacksLocalization, TextsEndAtZeroAndLongOnesAreCut)
{
    LanguagePackWriter writer;
    // The explicit length of 9 is needed: built from the bare literal, the string would already
    // end at the zero byte. The full 9 bytes go into the pack, and the cut to "head" happens on
    // the reading side.
    writer.addByHash(1, std::string("head\0tail", 9));
    openSlots(writer.build(), nullptr);
    load();
    EXPECT_STREQ(Localization::getTextByIndex(0).c_str(), "head");
    EXPECT_EQ(Localization::getTextByIndex(0).getByteLength(), 4);

    // Hand-made records of 2048 and 3000 bytes (the writer refuses them);
    // the cut falls back to the start of a split code point.
    EXPECT_FALSE(LanguagePackWriter().add("TID_LONG", std::string(2048, 'a')));
    // The header is two 32-bit values, version 100 and then the record count. A record is a 32-bit
    // hash, a 16-bit length with the low byte first, and the text bytes.
    Bytes bytes;
    packtest::appendU32(bytes, 100);
    packtest::appendU32(bytes, 2);
    const std::string longAscii(2048, 'a');
    std::string longUtf8(2046, 'b');
    longUtf8 += "\xe2\x82\xac"; // bytes 2046-2048: a euro sign across the limit
    longUtf8 += std::string(951, 'c');
    // The cast gives both pointers the same type, without which the braced list has no single
    // element type. The text size doubles as the hash, 2048 and 3000, so the two records have
    // different ids. For 3000 (0x0bb8) the length bytes are 0xb8 and then 0x0b.
    for (const std::string* text : {&longAscii, static_cast<const std::string*>(&longUtf8)}) {
        packtest::appendU32(bytes, static_cast<uint32_t>(text->size()));
        bytes.push_back(static_cast<uint8_t>(text->size()));
        bytes.push_back(static_cast<uint8_t>(text->size() >> 8));
        bytes.insert(bytes.end(), text->begin(), text->end());
    }
    // Slot 0 still holds the "head" pack, so it is closed before data.bin is rewritten and opened
    // there again.
    f::ResourcePack::close(0);
    writeLanguagePack("data.bin", bytes);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    load();
    ASSERT_EQ(Localization::getTextCount(), 2);
    // The longest text kept is 2047 bytes, so 2048 loses its last one.
    EXPECT_EQ(Localization::getTextByIndex(0).getByteLength(), 2047);
    // A plain cut at 2047 would keep 2046 bytes of 'b' plus the first byte of the three-byte euro
    // sign. The cut steps back to 2046 so that the text stays valid UTF-8.
    EXPECT_EQ(Localization::getTextByIndex(1).getByteLength(), 2046);
}

// Loads a pack too large for one chunk, so parsing has to carry on across chunk edges. The last id
// and an index from the middle show that records stay in step all the way through.
TEST_F(PacksLocalization, ChunkedLanguagePack)
{
    LanguagePackWriter writer;
    for (int i = 0; i < 4000; ++i) {
        writer.add("TID_" + std::to_string(i), "text number " + std::to_string(i));
    }
    const Bytes bytes = writer.build();
    // Guards the premise of the test: if the chunk size grew past half of the pack, the resource
    // could fit in two chunks and the test would prove less.
    ASSERT_GT(bytes.size(), 2u * f::ResourceStream::CHUNK_SIZE);
    writeLanguagePack("data.bin", bytes, f::ResourcePackWriter::KindChunked);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    load();
    ASSERT_EQ(Localization::getTextCount(), 4000);
    EXPECT_STREQ(Localization::getText("TID_3999"), "text number 3999");
    EXPECT_STREQ(Localization::getTextByIndex(2345).c_str(), "text number 2345");
}

// Bad language packs are refused with their name and reason. A bad base
// leaves the table empty; a bad overlay is left out and the base stays.
TEST_F(PacksLocalization, RefusedPacks)
{
    // The numbers below follow from this layout: an 8-byte header with the version at 0 and the
    // count at 4, then 8 records of 4 + 2 + 6 = 12 bytes, 104 bytes in total. Record 0's length
    // field is at offset 8 + 4.
    const Bytes good = baseTexts();
    struct Case {
        const char* what;
        bool inOverlay;
        Bytes bytes;
        const char* reason;
    };
    // Returns a changed copy with one 32-bit value overwritten at the given offset; good itself
    // has to stay whole because it also serves as the base in the overlay cases.
    auto patched = [&](size_t at, uint32_t value) {
        Bytes bytes = good;
        packtest::putU32(bytes, at, value);
        return bytes;
    };
    Bytes lengthOverrun = good;
    lengthOverrun[8 + 4] = 0xff; // first record claims 255+ bytes
    // With the low byte 0xff this makes the length 0x7fff, or 32767, far more than the pack holds.
    lengthOverrun[8 + 5] = 0x7f;
    Bytes trailing = good;
    trailing.push_back(0);
    // Record 0's length one more: every record after it is read out of step.
    Bytes shifted = good;
    // Length 6 becomes 7, so record 0 swallows the first hash byte of record 1. Record 1's length
    // is then read from a zero byte and the 'b' of its text, giving 0x6200.
    shifted[8 + 4] ^= 0x01;
    // 65537 empty records, each a hash and a zero length.
    Bytes manyRecords(8 + 65537 * 6, 0);
    packtest::putU32(manyRecords, 0, 100);
    // The size matches this count exactly, so the limit of 65536 is the one rule the pack breaks.
    packtest::putU32(manyRecords, 4, 65537);
    // Sized, not read: a valid header over 4 MiB + 1 bytes of empty records' room.
    Bytes oversized((4u << 20) + 1, 0);
    // The count stays 0, which would otherwise leave 4194297 bytes over after the last record. The
    // expected reason names the size instead, so the size has to be checked before the records.
    packtest::putU32(oversized, 0, 100);
    // Two cases worked out: with count 9 the eight real records end at byte 104, so record 8 has
    // nothing to read. With count 7 parsing stops at byte 92 and leaves 12 bytes, one whole
    // record.
    const std::vector<Case> cases = {
        {"base version 99", false, patched(0, 99), "wrong version 99"},
        {"overlay version 99", true, patched(0, 99), "wrong version 99"},
        {"count beyond the resource", false, patched(4, 0xffffffffu), "record count 4294967295 does not fit"},
        {"count one too many", false, patched(4, 9), "record 8 runs past the end"},
        {"overlay count one too many", true, patched(4, 9), "record 8 runs past the end"},
        {"record length overruns", false, lengthOverrun, "record 0 runs past the end"},
        {"truncated record", false, Bytes(good.begin(), good.end() - 1), "record 7 runs past the end"},
        {"header only half there", false, Bytes(good.begin(), good.begin() + 6), "header cut short"},
        {"overlay truncated", true, Bytes(good.begin(), good.end() - 3), "record 7 runs past the end"},
        {"a byte after the last record", false, trailing, "1 bytes left after the last of 8 records"},
        {"one record too few counted", false, patched(4, 7), "12 bytes left after the last of 7 records"},
        {"overlay length field off by one", true, shifted, "record"},
        {"count above the limit", false, manyRecords, "record count 65537 is above the limit of 65536"},
        {"larger than the language pack limit", false, oversized, "size 4194305 is above the language pack limit of 4194304 bytes"},
    };
    std::vector<std::string> reported;
    // The lambda captures nothing, so the vector reaches it through the context pointer. The
    // observer is removed at the end of the test because it points at a local.
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &reported);
    for (const Case& c : cases) {
        if (c.inOverlay) {
            openSlots(good, &c.bytes);
        } else {
            openSlots(c.bytes, nullptr);
        }
        // Cleared after the packs are opened, so that what is counted below comes from the load
        // alone.
        reported.clear();
        Localization::clear();
        // The result is false for a refused overlay too, even though the base texts are loaded.
        // False therefore does not mean that the table is empty.
        EXPECT_FALSE(Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", 4)) << c.what;
        const std::string expected = std::string(c.inOverlay ? "Language overlay ignored:\n/gen/lang/en.bin in pack 4: "
                                                             : "Language pack refused:\n/gen/lang/en.bin in pack 0: ") +
                                     c.reason;
        ASSERT_EQ(reported.size(), 1u) << c.what;
        // Only the start of the report is compared, which lets a case give a partial reason: the
        // shifted one expects just "record".
        EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << c.what;
        EXPECT_NE(std::string(Localization::getLoadError()).find(c.reason), std::string::npos) << c.what;
        EXPECT_EQ(Localization::getTextCount(), c.inOverlay ? 8 : 0) << c.what;
        // With an empty table the lookup falls through to returning the id, so a refused base
        // shows "TID_BASE_1".
        EXPECT_STREQ(Localization::getText("TID_BASE_1"), c.inOverlay ? "base 1" : "TID_BASE_1") << c.what;
        // Both slots are emptied so that the next case starts fresh; an overlay left in slot 4
        // would be picked up by a later base case.
        f::ResourcePack::close(0);
        f::ResourcePack::close(4);
    }
    f::AppError::instance().setObserver(nullptr, nullptr);
}

// The start-up load: a refused base gives way to the default language, then
// to any other whole one, each step reported; a refused overlay keeps its
// base; no whole base at all leaves the table empty.
TEST_F(PacksLocalization, RefusedLanguageFallsBackToAWholeOne)
{
    // French has a single record and English has 8, so the text count alone tells which language
    // was loaded.
    LanguagePackWriter french;
    french.add("TID_BASE_1", "base 1 fr");
    Bytes broken = baseTexts();
    broken.push_back(0);
    struct Case {
        const char* what;
        Bytes english;
        bool withFrench;
        int32_t asked;
        int32_t shown;
        std::vector<std::string> reports;
    };
    // Language 0 is "en", the default, and 1 is "fr". No case opens slot 4, yet the "whole" case
    // expects no reports: a missing overlay passes silently, while a missing base is reported as
    // "not found".
    const std::vector<Case> cases = {
        {"whole", baseTexts(), true, 1, 1, {}},
        {"asked one missing", baseTexts(), false, 1, 0,
         {"Language pack refused:\n/gen/lang/fr.bin in pack 0: not found",
          "Language fallback:\nusing en (/gen/lang/en.bin) instead of fr"}},
        {"default one refused", broken, true, 0, 1,
         {"Language pack refused:\n/gen/lang/en.bin in pack 0: 1 bytes left after the last of 8 records",
          "Language fallback:\nusing fr (/gen/lang/fr.bin) instead of en"}},
        {"none whole", broken, false, 0, Localization::NO_LANGUAGE,
         {"Language pack refused:\n/gen/lang/en.bin in pack 0: 1 bytes left after the last of 8 records",
          "Language refused:\nno language pack is whole"}},
    };
    std::vector<std::string> reported;
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &reported);
    for (const Case& c : cases) {
        f::ResourcePackWriter writer;
        writer.add("/gen/lang/en.bin", c.english.data(), static_cast<uint32_t>(c.english.size()),
                   f::ResourcePackWriter::KindAuto);
        // Built outside the if so that the bytes are still alive when the pack is built from them
        // below.
        const Bytes fr = french.build();
        if (c.withFrench)
            writer.add("/gen/lang/fr.bin", fr.data(), static_cast<uint32_t>(fr.size()), f::ResourcePackWriter::KindAuto);
        m_dir.write("data.bin", writer.build());
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        reported.clear();
        EXPECT_EQ(Localization::loadWithFallback(c.asked, 4), c.shown) << c.what;
        // Comparing the whole list checks the order as well: the refusal comes first, then the
        // fallback or the final "no language pack is whole".
        EXPECT_EQ(reported, c.reports) << c.what;
        EXPECT_EQ(Localization::getTextCount(), c.shown == 1 ? 1 : c.shown == 0 ? 8 : 0) << c.what;
        f::ResourcePack::close(0);
    }
    f::AppError::instance().setObserver(nullptr, nullptr);
}

// No pack is opened and no overlay is named. The kept error text puts a space where the reported
// messages have a line break after "refused:".
TEST_F(PacksLocalization, MissingBaseLeavesTheTableEmpty)
{
    Localization::clear();
    EXPECT_FALSE(Localization::load("/gen/lang/xx.bin", nullptr, 4));
    EXPECT_EQ(Localization::getTextCount(), 0);
    EXPECT_STREQ(Localization::getLoadError(), "Language pack refused: /gen/lang/xx.bin in pack 0: not found");
}

// Valid languages are 0 to 20; outside that range the code is an empty string and the font set is
// 0.
TEST(PacksLanguages, CodesAndFontSets)
{
    EXPECT_STREQ(Localization::getLanguageCode(0), "en");
    EXPECT_STREQ(Localization::getLanguageCode(14), "cnt");
    EXPECT_STREQ(Localization::getLanguageCode(20), "ms");
    EXPECT_STREQ(Localization::getLanguageCode(21), "");
    EXPECT_STREQ(Localization::getLanguageCode(-1), "");
    EXPECT_EQ(Localization::findLanguage("pt"), 6);
    EXPECT_EQ(Localization::findLanguage("cnt"), 14);
    EXPECT_EQ(Localization::findLanguage("cn"), 11);
    // Matching takes the whole code and is case sensitive: "c" is not accepted as a prefix of "cn"
    // or "cnt", and "PT" does not match "pt". 22 is the answer for not found.
    EXPECT_EQ(Localization::findLanguage("c"), 22);
    EXPECT_EQ(Localization::findLanguage("PT"), 22);
    EXPECT_EQ(Localization::findLanguage(""), 22);

    // Indexed by language. Most share set 0; 9 to 14 each have a set of their own, and 17 to 19
    // share set 4, "arabic".
    const int32_t fontSets[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 6, 7, 5, 0, 0, 4, 4, 4, 0};
    for (int32_t language = 0; language < 21; ++language) {
        EXPECT_EQ(Localization::getFontSetIndex(language), fontSets[language]) << language;
    }
    EXPECT_EQ(Localization::getFontSetIndex(22), 0);
    EXPECT_EQ(Localization::getFontSetIndex(-5), 0);
    EXPECT_STREQ(Localization::getFontSetName(Localization::getFontSetIndex(19)), "arabic");
    EXPECT_STREQ(Localization::getFontSetName(Localization::getFontSetIndex(20)), "efigs");
    EXPECT_STREQ(Localization::getFontSetName(5), "chinese_trad");
    EXPECT_STREQ(Localization::getFontSetName(8), "");
}

// A saved language from 0 to 20 wins over the device's code; with any other saved value the
// device's code decides, and an unknown, empty or null code gives 0.
TEST(PacksLanguages, StartLanguage)
{
    struct Case {
        int32_t saved;
        const char* device;
        int32_t expected;
    };
    // Device codes match in either case here ("PT" gives 6, "kr" gives 10), unlike in
    // findLanguage. "CNT" gives 0 although findLanguage knows "cnt" as 14, so the device code is
    // not simply passed on. The saved value 21 is already out of range, so "FR" decides.
    const Case cases[] = {
        {-1, "PT", 6},  {-1, "VI", 0},  {12, "PT", 12}, {-1, "JP", 9},   {-1, "CN", 11},
        {-1, "CNT", 0}, {-1, "", 0},    {-1, nullptr, 0}, {-1, "XX", 0}, {21, "FR", 1},
        {0, "DE", 0},   {20, "DE", 20}, {22, "DE", 2},  {-7, "kr", 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Localization::chooseStartLanguage(c.saved, c.device), c.expected)
            << c.saved << " " << (c.device ? c.device : "null");
    }
}

// One call of the font loader, held by value so that the checks after the loads do not depend on
// the FontSet that was passed in.
struct FontCall {
    std::string name;
    std::string texture;
    std::string metrics;
    std::string outlineTexture;
    std::string outlineMetrics;
    int32_t pack;
    float scale;
    float spacing;
};
// Global because the loader and hook lambdas capture nothing and get no context argument. Each
// test clears its list before use.
std::vector<FontCall> g_fontCalls;
std::vector<std::string> g_hookCalls;

TEST_F(PacksLocalization, LoadLanguageAndFonts)
{
    openSlots(baseTexts(), nullptr);
    kv::StaticData::setFontLoader([](const kv::StaticData::FontSet& fonts) {
        g_fontCalls.push_back({fonts.name, fonts.texture, fonts.metrics, fonts.outlineTexture, fonts.outlineMetrics,
                               fonts.texturePack, fonts.scale, fonts.spacing});
    });
    g_fontCalls.clear();

    kv::StaticData::setTextureSetIndex(2);
    // "ar": its pack is missing, so the default language's is shown, with
    // the default language's fonts.
    Localization::setCurrentLanguage(17);
    // True even though "ar" itself could not be loaded: showing the default language counts as
    // success.
    EXPECT_TRUE(kv::StaticData::loadLanguageAndFonts());
    EXPECT_EQ(Localization::getTextCount(), 8);

    kv::StaticData::setTextureSetIndex(1);
    Localization::setCurrentLanguage(0);
    kv::StaticData::loadLanguageAndFonts();
    EXPECT_EQ(Localization::getTextCount(), 8);

    // With no language the table is emptied, yet the font loader still runs and is given "efigs",
    // the third call checked below.
    Localization::setCurrentLanguage(Localization::NO_LANGUAGE);
    kv::StaticData::loadLanguageAndFonts();
    EXPECT_EQ(Localization::getTextCount(), 0);

    // Loader and texture set are put back before the first ASSERT that follows, so a failure there
    // cannot leave them set for later tests.
    kv::StaticData::setFontLoader(nullptr);
    kv::StaticData::setTextureSetIndex(0);
    ASSERT_EQ(g_fontCalls.size(), 3u);
    EXPECT_EQ(g_fontCalls[0].name, "efigs");
    EXPECT_EQ(g_fontCalls[0].texture, "/font/default_efigs.png");
    EXPECT_EQ(g_fontCalls[0].metrics, "/gen/font/default_efigs.fm");
    EXPECT_EQ(g_fontCalls[0].outlineTexture, "/font/default_o_efigs.png");
    EXPECT_EQ(g_fontCalls[0].outlineMetrics, "/gen/font/default_o_efigs.fm");
    EXPECT_EQ(g_fontCalls[0].pack, 1);
    // The scale follows the texture set in use at the time of the call: set 2 gives 1.0 here, and
    // set 1 gives 2.0 for the next call. The table further down lists sets 0 to 4; a set of -1
    // gives 1.0.
    EXPECT_EQ(g_fontCalls[0].scale, 1.0f);
    EXPECT_EQ(g_fontCalls[0].spacing, 6.0f);
    EXPECT_EQ(g_fontCalls[1].name, "efigs");
    EXPECT_EQ(g_fontCalls[1].scale, 2.0f);
    EXPECT_EQ(g_fontCalls[2].name, "efigs");

    const float scales[] = {2.0f, 2.0f, 1.0f, 2.0f, 1.0f};
    for (int32_t set = 0; set < 5; ++set) {
        EXPECT_EQ(kv::StaticData::getFontScale(set), scales[set]) << set;
    }
    EXPECT_EQ(kv::StaticData::getFontScale(-1), 1.0f);
}

// The hooks append to one list, so the order of the steps is checked together with their
// arguments.
TEST_F(PacksLocalization, SetLanguageRunsItsStepsInOrder)
{
    openSlots(baseTexts(), nullptr);
    // The restart hook records the text count, which shows that the new texts are already loaded
    // when it runs.
    kv::StaticData::LanguageHooks hooks = {
        [] { g_hookCalls.push_back("pop"); },
        [](int32_t index) { g_hookCalls.push_back("server " + std::to_string(index)); },
        [](int32_t index) { g_hookCalls.push_back("save " + std::to_string(index)); },
        [] { g_hookCalls.push_back("restart " + std::to_string(Localization::getTextCount())); },
    };
    kv::StaticData::setLanguageHooks(hooks);
    g_hookCalls.clear();
    kv::StaticData::setLanguage(0);
    kv::StaticData::setLanguage(22);
    kv::StaticData::setLanguage(-1);
    kv::StaticData::setLanguageHooks(kv::StaticData::LanguageHooks{nullptr, nullptr, nullptr, nullptr});
    kv::StaticData::setLanguage(0); // no hooks: still loads
    EXPECT_EQ(Localization::getTextCount(), 8);
    Localization::setCurrentLanguage(Localization::NO_LANGUAGE);

    // Language -1 has no pack: the default language's texts are shown.
    const std::vector<std::string> expected = {
        "pop", "server 0", "save 0", "restart 8", "pop", "server 22", "restart 0", "pop", "server -1", "restart 8",
    };
    EXPECT_EQ(g_hookCalls, expected);
}

TEST_F(PacksLocalization, ReadResourceFile)
{
    f::ResourcePackWriter writer;
    writer.add("/world/ComponentDefs.json", "{}", 2, f::ResourcePackWriter::KindZlib);
    m_dir.write("data.bin", writer.build());
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    int32_t length = -1;
    // The caller owns the returned array and frees it with delete[]. On failure the result is null
    // and length is set to 0, so the 2 from this read does not linger.
    uint8_t* bytes = kv::StaticData::readResourceFile("/world/ComponentDefs.json", length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(bytes[0], '{');
    delete[] bytes;
    EXPECT_EQ(kv::StaticData::readResourceFile("/world/missing.json", length), nullptr);
    EXPECT_EQ(length, 0);

    // A refused resource is reported with its reason; a missing one is not.
    std::vector<std::string> reported;
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &reported);
    // The resource is stored with zlib and inflates to 2 bytes, one more than this ceiling allows.
    // The ceiling is shared state, so it is put back before the result is checked.
    f::ResourcePack::setInflateCeiling(1);
    EXPECT_EQ(kv::StaticData::readResourceFile("/world/ComponentDefs.json", length), nullptr);
    EXPECT_EQ(kv::StaticData::readResourceFile("/world/missing.json", length), nullptr);
    f::ResourcePack::setInflateCeiling(f::ResourcePack::DEFAULT_INFLATE_CEILING);
    f::AppError::instance().setObserver(nullptr, nullptr);
    EXPECT_EQ(reported,
              std::vector<std::string>{"Cannot open:\n/world/ComponentDefs.json: larger than the inflation ceiling"});
}

} // namespace

// Missing texts: what a lookup shows and the one line it reports.
class MissingTexts : public PacksLocalization {
protected:
    // Reported keys are remembered in static state, so they are reset here; otherwise an id
    // reported by an earlier test would stay quiet in this one.
    void SetUp() override
    {
        Localization::resetMissingReports();
        Localization::setScreenNamer([] { return std::string("StateMenuShop"); });
        Localization::setMissingSink(
            [](const char* line, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(line); },
            &m_lines);
    }
    // The sink holds a pointer to m_lines, so it is removed before the fixture and its vector are
    // destroyed.
    void TearDown() override
    {
        Localization::setMissingSink(nullptr, nullptr);
        Localization::setScreenNamer(nullptr);
        Localization::resetMissingReports();
        Localization::clear();
    }

    // English: TID_A..TID_D at 0..3 (TID_C empty, TID_D a placeholder);
    // French: TID_A and TID_B (empty) only, so indexes 2 and 3 are past it.
    void openLanguages(bool withFrench)
    {
        LanguagePackWriter english;
        english.add("TID_A", "apple");
        english.add("TID_B", "bread");
        english.add("TID_C", "");
        english.add("TID_D", "Text 3");
        LanguagePackWriter french;
        french.add("TID_A", "pomme");
        french.add("TID_B", "");
        f::ResourcePackWriter writer;
        const Bytes en = english.build();
        const Bytes fr = french.build();
        writer.add("/gen/lang/en.bin", en.data(), static_cast<uint32_t>(en.size()), f::ResourcePackWriter::KindAuto);
        if (withFrench) {
            writer.add("/gen/lang/fr.bin", fr.data(), static_cast<uint32_t>(fr.size()),
                       f::ResourcePackWriter::KindAuto);
        }
        m_dir.write("data.bin", writer.build());
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    }

    std::vector<std::string> m_lines;
};

TEST_F(MissingTexts, EnglishGapsShowTheIdOrAStandInAndAreReportedOnce)
{
    openLanguages(false);
    ASSERT_EQ(Localization::loadWithFallback(0, 4), 0);
    struct Case {
        const char* key;  // an id, or "#N" for a lookup by index
        const char* shown;
        const char* line; // nullptr: nothing reported
    };
    // An id lookup can fall back to the id, but an index lookup has no id to show: the empty TID_C
    // gives "TID_C" by id and "[text 2]" by index. The placeholder at index 3 is shown as it
    // stands but still reported. Id and index count as separate keys, so the same record is
    // reported once for each.
    const Case cases[] = {
        {"TID_A", "apple", nullptr},
        {"#1", "bread", nullptr},
        {"TID_MISSING", "TID_MISSING", "Missing text: TID_MISSING (en) on StateMenuShop"},
        {"TID_C", "TID_C", "Missing text: TID_C (en) on StateMenuShop"},
        {"TID_D", "TID_D", "Missing text: TID_D (en) on StateMenuShop"},
        {"#2", "[text 2]", "Missing text: index 2 (en) on StateMenuShop"},
        {"#3", "Text 3", "Missing text: index 3 (en) on StateMenuShop"},
        {"#9", "[text 9]", "Missing text: index 9 (en) on StateMenuShop"},
        // Layouts pass plain words through the same lookup: not reported.
        {"Cancel", "Cancel", nullptr},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            m_lines.clear();
            // The key is "#N" here, so atoi starts after the '#'. The text is copied into a
            // std::string before the next lookup.
            const std::string shown = c.key[0] == '#' ? Localization::getTextByIndex(std::atoi(c.key + 1)).c_str()
                                                      : Localization::getText(c.key);
            EXPECT_EQ(shown, c.shown) << c.key;
            // Once per key: the second lookup is quiet.
            const std::vector<std::string> expected =
                c.line != nullptr && round == 0 ? std::vector<std::string>{c.line} : std::vector<std::string>{};
            EXPECT_EQ(m_lines, expected) << c.key << " round " << round;
        }
    }
    // The String form reports like the char form.
    m_lines.clear();
    // A new id is needed: TID_MISSING has already been reported in the loop and would be quiet
    // now.
    const String id("TID_OTHER");
    EXPECT_EQ(&Localization::getText(id), &id);
    EXPECT_EQ(m_lines, (std::vector<std::string>{"Missing text: TID_OTHER (en) on StateMenuShop"}));
}

TEST_F(MissingTexts, AnotherLanguageShowsEnglishWhereItHasNoText)
{
    openLanguages(true);
    ASSERT_EQ(Localization::loadWithFallback(1, 4), 1);
    struct Case {
        const char* key;
        const char* shown;
        const char* line;
    };
    // An empty French text is filled from English but still reported, with "fr" as the language
    // that lacks it. TID_D is missing in French and a mere placeholder in English, so the id is
    // shown.
    const Case cases[] = {
        {"TID_A", "pomme", nullptr},
        {"#0", "pomme", nullptr},
        {"TID_B", "bread", "Missing text: TID_B (fr) on StateMenuShop"},
        {"#1", "bread", "Missing text: index 1 (fr) on StateMenuShop"},
        // Past both tables: a stand-in naming the index; by id, English or the id.
        {"#2", "[text 2]", "Missing text: index 2 (fr) on StateMenuShop"},
        {"TID_D", "TID_D", "Missing text: TID_D (fr) on StateMenuShop"},
        {"TID_NONE", "TID_NONE", "Missing text: TID_NONE (fr) on StateMenuShop"},
    };
    for (const Case& c : cases) {
        m_lines.clear();
        const std::string shown = c.key[0] == '#' ? Localization::getTextByIndex(std::atoi(c.key + 1)).c_str()
                                                  : Localization::getText(c.key);
        EXPECT_EQ(shown, c.shown) << c.key;
        EXPECT_EQ(m_lines, c.line != nullptr ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << c.key;
    }
    // A switch back to English drops the fallback table with the French one.
    ASSERT_EQ(Localization::loadWithFallback(0, 4), 0);
    EXPECT_STREQ(Localization::getText("TID_A"), "apple");
}

// A placeholder is "Text" or "Texte", one space and then digits to the end. A missing number, a
// trailing letter, other words or a null pointer do not count.
TEST(PacksLanguages, Placeholders)
{
    struct Case {
        const char* text;
        bool placeholder;
    };
    const Case cases[] = {{"Text 957", true}, {"Texte 12", true}, {"Text 0", true},   {"Text", false},
                          {"Text ", false},   {"Text 9a", false}, {"Texts 1", false}, {"A Text 1", false},
                          {"", false},        {nullptr, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Localization::isPlaceholder(c.text), c.placeholder) << (c.text != nullptr ? c.text : "null");
    }
}

// Texts joined from parts keep single spaces; signed changes have no space
// and no "-0"; time spans take the language's unit forms.
TEST_F(PacksLocalization, ValuesTakeTheLanguagesForms)
{
    struct Fill {
        const char* text;
        const char* value;
        const char* filled;
    };
    // An empty value takes its extra space with it, at the start, middle or end of the text. Every
    // occurrence of the part is filled, and doubled or trailing spaces go even when the text has
    // no part.
    const Fill fills[] = {
        {"Missing {0} gold", "", "Missing gold"},     {"{0} gold", "", "gold"},
        {"Missing {0}", "", "Missing"},               {"Missing {0} gold", "1 234", "Missing 1 234 gold"},
        {"{0}/{0}", "3", "3/3"},                      {"No  part here ", "x", "No part here"},
        {"Il manque {0} pièces d'or", "", "Il manque pièces d'or"},
    };
    for (const Fill& f : fills) {
        EXPECT_EQ(kv::fillTextPart(f.text, "{0}", f.value), f.filled) << f.text << " / " << f.value;
    }

    // Without a table: the plain signs and the unit words.
    Localization::clear();
    // The number decides the sign alone; the digits shown come from the second argument, already
    // formatted. Zero gets no sign, and with a table loaded it does not use the patterns either.
    EXPECT_EQ(kv::signedChangeText(30, "30"), "+30");
    EXPECT_EQ(kv::signedChangeText(-7, "7"), "-7");
    EXPECT_EQ(kv::signedChangeText(0, "0"), "0");
    // 190000 s is 2 days, 4 hours, 46 minutes and 40 seconds; the compact form keeps the two
    // largest units.
    EXPECT_STREQ(formatTimeSpan(190000, true).c_str(), "2days 4h");

    LanguagePackWriter writer;
    // 1817 fillers take indexes 0 to 1816, which puts the two sign patterns at indexes 1817 and
    // 1818, the same numbers as in their ids.
    for (int32_t i = 0; i < 1817; ++i) {
        writer.add("TID_FILL_" + std::to_string(i), "fill " + std::to_string(i));
    }
    writer.add("TID_TXT_1817", "+%d pts");
    // The three bytes are the UTF-8 form of the minus sign U+2212, not the ASCII hyphen.
    writer.add("TID_TXT_1818", "\xe2\x88\x92%d pts");
    writer.add("TID_TIMESPAN_DAY", "%d jour");
    writer.add("TID_TIMESPAN_DAYS", "%d jours");
    writer.add("TID_TIMESPAN_HOURS", "%d h");
    writer.add("TID_TIMESPAN_MINUTES", "%d min");
    writer.add("TID_TIMESPAN_SECONDS", "%d s");
    openSlots(writer.build(), nullptr);
    load();
    EXPECT_EQ(kv::signedChangeText(1500, "1 500"), "+1 500 pts");
    // The literal is split because a hex escape takes as many hex digits as follow; joined, the
    // '2' would become part of "\x92".
    EXPECT_EQ(kv::signedChangeText(-2, "2"), "\xe2\x88\x92" "2 pts");
    EXPECT_EQ(kv::signedChangeText(0, "0"), "0");
    // One day takes the singular pattern. 3725 s is 3600 + 120 + 5, shown in full because it is
    // not compact. Zero still shows "0 s", and a negative span carries the sign on each part.
    const struct {
        int32_t seconds;
        bool compact;
        const char* text;
    } spans[] = {{190000, true, "2 jours 4 h"}, {86400, true, "1 jour"}, {3725, false, "1 h 2 min 5 s"},
                 {0, true, "0 s"},             {-125, true, "-2 min -5 s"}};
    for (const auto& span : spans) {
        EXPECT_STREQ(formatTimeSpan(span.seconds, span.compact).c_str(), span.text) << span.seconds;
    }
    // The table outlives the test, so it is emptied to keep these sign and unit patterns out of
    // later ones.
    Localization::clear();
}
