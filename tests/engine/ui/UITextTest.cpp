/*
 * Checks the text helpers below the widgets: turning tags in rich text into control bytes, and
 * reading numbers from the start of a string. The number parsers take a length and report how many
 * characters they used, so a caller can go on from there. They don't signal an error: input
 * without digits gives zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/ui/UIText.h"

namespace {

TEST(UIRichText, TagsBecomeControlBytes)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // A tag is four characters long and becomes two bytes, a kind and an index. An unknown tag
    // loses all four: "[x]y" vanishes and "z" remains. A backslash followed by n becomes a real
    // line feed.
    const Case cases[] = {
        {"Gold [C3]100[C0] left", std::string("Gold ") + '\x01' + '\x03' + "100" + '\x01' + '\0' + " left"},
        {"[Ia]", std::string("\x02\x0B", 2)},
        {"[Iz]", std::string("\x02\x24", 2)},
        {"[I9]", std::string("\x02\x09", 2)},
        {"[x]yz", "z"},
        {"a\\nb", "a\nb"},
        {"no tags", "no tags"},
        // A '[' too near the end for a whole tag ends the text there.
        {"ab[C", "ab"},
        {"ab[", "ab"},
        {"[C1", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f::Ui::parseRichText(c.in), c.out) << c.in;
    }
}

TEST(UIRichText, LettersNeverGiveTheLineFeedIndex)
{
    // Digits give 0 to 9 and letters start at 11, so 'z' is 36. Index 10 is left out because that
    // byte is the line feed and would be taken for a line break.
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_EQ(f::Ui::richTextIndex(c), c - 'a' + 11);
    }
    for (char c = '0'; c <= '9'; ++c) {
        EXPECT_EQ(f::Ui::richTextIndex(c), c - '0');
    }
}

TEST(UINumberPrefix, IntegersStopAtTheFirstOtherCharacter)
{
    // The value is 64 bits wide so that one struct can hold negative results as well as
    // 0xFFFFFFFF.
    struct Case {
        const char* text;
        int32_t length;
        int64_t value;
        int32_t consumed;
    };
    // The length limits the reading even when more digits follow: "123" with length 2 gives 12.
    // Too large a number wraps modulo 2^32, so 4294967297 becomes 1 with all ten digits used.
    const Case unsignedCases[] = {
        {"12ab", 16, 12, 2}, {"abc", 3, 0, 0}, {"123", 2, 12, 2}, {"5", 0, 0, 0}, {"4294967297", 10, 1, 10},
    };
    for (const Case& c : unsignedCases) {
        int32_t consumed = -1;
        EXPECT_EQ(f::parseUnsignedPrefix(c.text, c.length, consumed), static_cast<uint32_t>(c.value)) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    // A leading minus counts as consumed even when no digit follows. A second one ends the number,
    // and a negative length reads nothing.
    const Case signedCases[] = {
        {"-12a", 4, -12, 3}, {"1-2", 3, 1, 1}, {"-", 1, 0, 1}, {"--1", 3, 0, 1}, {"7", -1, 0, 0},
    };
    for (const Case& c : signedCases) {
        int32_t consumed = -1;
        EXPECT_EQ(f::parseSignedPrefix(c.text, c.length, consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    // There is no support for a 0x prefix: the parser reads the 0 and stops at the x. Upper and
    // lower case digits may be mixed.
    const Case hexCases[] = {
        {"ff00", 4, 65280, 4}, {"0x12", 4, 0, 1}, {"FFFFFFFF", 8, 0xFFFFFFFFll, 8}, {"aBz", 3, 0xAB, 2},
    };
    for (const Case& c : hexCases) {
        int32_t consumed = -1;
        EXPECT_EQ(f::parseHexPrefix(c.text, c.length, consumed), static_cast<uint32_t>(c.value)) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(UINumberPrefix, FloatsReadOneFractionAndTheSign)
{
    struct Case {
        const char* text;
        float value;
        int32_t consumed;
    };
    // A second point ends the number, so "1.2.3" gives 1.2 after three characters. Digits may be
    // absent on either side of the point, and a trailing point is consumed.
    const Case cases[] = {
        {"3.25", 3.25f, 4}, {"1.2.3", 1.2f, 3}, {".5", 0.5f, 2}, {"-2.5x", -2.5f, 4}, {"x", 0.0f, 0}, {"7.", 7.0f, 2},
    };
    for (const Case& c : cases) {
        int32_t consumed = -1;
        EXPECT_FLOAT_EQ(f::parseFloatPrefix(c.text, static_cast<int32_t>(std::strlen(c.text)), consumed), c.value)
            << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    int32_t consumed = 0;
    // A lone minus gives negative zero. It compares equal to 0.0f, so only signbit can show that
    // the sign was applied.
    const float minusZero = f::parseFloatPrefix("-", 1, consumed);
    EXPECT_EQ(consumed, 1);
    EXPECT_TRUE(std::signbit(minusZero));
    EXPECT_EQ(minusZero, 0.0f);
}

}  // namespace
