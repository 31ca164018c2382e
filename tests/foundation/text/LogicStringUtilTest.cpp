/*
 * Checks text helpers for parsing integers, splitting, decoding UTF-8 and handling raw bytes,
 * mostly through tables of input and expected result. Several helpers return heap objects, which
 * the tests hold in unique_ptr. The readers take a position by reference and advance it, so their
 * tests check the position along with the value and depend on the order of calls.
 */
#include "foundation/text/LogicStringArray.h"
#include "support/ByteText.h"
#include "foundation/text/LogicStringUtil.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {


// Copies the pieces into plain strings so a whole split can be compared at once; the array is
// freed on return.
std::vector<std::string> splitToVector(const char* text, const char* separator) {
    std::unique_ptr<LogicStringArray> parts(LogicStringUtil::split(String(text), String(separator)));
    std::vector<std::string> out;
    for (int32_t i = 0; i < parts->size(); ++i) out.push_back(kvtest::bytesOf(parts->get(i)));
    return out;
}

} // namespace

TEST(LogicStringUtilTest, ConvertToIntTable) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Anything but an optional minus and digits gives 0. Up to 11 characters are parsed, enough
    // for "-2147483648", and a larger value wraps: 12345678901 becomes -539222987. U+0131 reads as
    // 1 because its low byte, 0x31, is the digit '1'.
    const Case cases[] = {
        {"123", 123},
        {"-42", -42},
        {"0", 0},
        {"007", 7},
        {"+5", 0},
        {"12a", 0},
        {"-", 0},
        {"", 0},
        {" 1", 0},
        {"--1", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-1234567890", -1234567890},
        {"12345678901", static_cast<int32_t>(12345678901 - 3 * 4294967296LL)}, // low 32 bits
        {"123456789012", 0}, // 12 characters
        {"\xC4\xB1", 1}, // U+0131: only the low 8 bits are looked at
    };
    for (const Case& c : cases) EXPECT_EQ(LogicStringUtil::convertToInt(String(c.text)), c.expected) << c.text;
}

TEST(LogicStringUtilTest, ConvertToIntOnARange) {
    const String s("ab12cd-7");
    // The range is half-open: positions 2 and 3 hold "12". An empty, reversed or negative range
    // gives 0.
    EXPECT_EQ(LogicStringUtil::convertToInt(s, 2, 4), 12);
    EXPECT_EQ(LogicStringUtil::convertToInt(s, 6, 8), -7);
    EXPECT_EQ(LogicStringUtil::convertToInt(s, 4, 4), 0);
    EXPECT_EQ(LogicStringUtil::convertToInt(s, 5, 3), 0);
    EXPECT_EQ(LogicStringUtil::convertToInt(s, -2, 1), 0);
    EXPECT_EQ(LogicStringUtil::convertToInt(s, 7, 20), 0); // past the end reads code point 0
}

TEST(LogicStringUtilTest, SplitTable) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separator;
        V expected;
    };
    // Empty pieces at the end are dropped, while leading and inner ones stay, so "," gives no
    // pieces but empty input gives one. In "aab" the first 'a' starts a match that fails on the
    // second 'a'; the scan does not go back to try that one as a new start.
    const Case cases[] = {
        {"", ",", V{""}},
        {"a", ",", V{"a"}},
        {"a,b,,", ",", V{"a", "b"}},
        {",a", ",", V{"", "a"}},
        {"a,,b", ",", V{"a", "", "b"}},
        {",", ",", V{}},
        {",,", ",", V{}},
        {",a,", ",", V{"", "a"}},
        {"aab", "ab", V{"aab"}}, // a broken match is not retried
        {"x--y--z", "--", V{"x", "y", "z"}},
        {"h\xC3\xA9;w\xC3\xB6", ";", V{"h\xC3\xA9", "w\xC3\xB6"}},
        {"abc", "", V{"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitToVector(c.text, c.separator), c.expected) << c.text;
}

TEST(LogicStringUtilTest, SplitPiecesCountTheirCodePoints) {
    // The literal is broken after \xFF because the hex escape would otherwise take in "ab". The
    // stray byte counts as one code point, hence 3.
    std::unique_ptr<LogicStringArray> parts(LogicStringUtil::split(String("h\xC3\xA9,\xFF" "ab"), String(",")));
    ASSERT_EQ(parts->size(), 2);
    EXPECT_EQ(parts->get(0).getCodePointLength(), 2);
    EXPECT_EQ(parts->get(1).getCodePointLength(), 3);
}

TEST(LogicStringUtilTest, Utf16LengthTable) {
    struct Case {
        const char* text;
        int32_t units;
    };
    // A code point above U+FFFF needs a surrogate pair and counts as 2. Each invalid sequence
    // counts as 1, and a lead byte takes the following 'A' with it.
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"\xC3\xA9", 1}, {"\xF0\x9F\x98\x80", 2}, {"a\xF0\x9F\x98\x80" "b", 4},
        {"\xFF\xFE", 2}, {"\xE2\x82", 1}, {"\xC3" "A", 1},
    };
    for (const Case& c : cases) {
        const String s(c.text);
        EXPECT_EQ(LogicStringUtil::getUTF16Length(s), c.units) << c.text;
        EXPECT_EQ(LogicStringUtil::getUTF16Length(&s), c.units);
    }
    EXPECT_EQ(LogicStringUtil::getUTF16Length(static_cast<const String*>(nullptr)), 0);
}

TEST(LogicStringUtilTest, ReadByte) {
    const String s("a\xC3\xFF");
    int32_t pos = 0;
    EXPECT_EQ(LogicStringUtil::readByte(s, pos), 'a');
    EXPECT_EQ(pos, 1);
    // Bytes come back signed: 0xC3 is 195 - 256 = -61.
    EXPECT_EQ(LogicStringUtil::readByte(s, pos), -61);
    EXPECT_EQ(LogicStringUtil::readByte(s, pos), -1); // the byte FF
    EXPECT_EQ(pos, 3);
    // The same value as for the byte FF; only the unmoved position tells the end apart.
    EXPECT_EQ(LogicStringUtil::readByte(s, pos), -1); // the end
    EXPECT_EQ(pos, 3);
    pos = -4;
    EXPECT_EQ(LogicStringUtil::readByte(s, pos), 32);
}

TEST(LogicStringUtilTest, ReadCodePoint) {
    struct Step {
        int32_t cp;
        int32_t position;
    };
    const String s("\xC3\xA9\xFF" "a\xC3" "b\xE2\x82");
    // A broken sequence consumes the bytes its lead byte asks for, as far as the text goes: C3
    // swallows the 'b' and moves from 4 to 6, and the cut E2 82 ends at 8. At the end the result
    // is -1 and the position stays.
    const Step steps[] = {{0xE9, 2}, {0xFFFD, 3}, {'a', 4}, {0xFFFD, 6}, {0xFFFD, 8}, {-1, 8}};
    int32_t pos = 0;
    for (const Step& st : steps) {
        EXPECT_EQ(LogicStringUtil::readCodePoint(s, pos), st.cp);
        EXPECT_EQ(pos, st.position);
    }
    pos = -1;
    EXPECT_EQ(LogicStringUtil::readCodePoint(s, pos), 32);
    EXPECT_EQ(pos, -1);
}

TEST(LogicStringUtilTest, RawByteAccess) {
    const String s("hello world");
    // Compares pointers, not text: the string's own buffer is returned, without a copy.
    EXPECT_EQ(LogicStringUtil::getBytes(s), s.c_str());
    EXPECT_EQ(LogicStringUtil::getByteLength(s), 11);

    // The last argument is a count, not an end: three bytes from offset 1.
    std::unique_ptr<String> created(LogicStringUtil::createString("hello", 1, 3));
    EXPECT_EQ(kvtest::bytesOf(*created), "ell");
    const char withNul[] = {'h', 'i', 0, 'x', 'x'};
    created.reset(LogicStringUtil::createString(withNul, 0, 5));
    // The text ends at the zero byte, although five bytes were offered.
    EXPECT_EQ(kvtest::bytesOf(*created), "hi");
    created.reset(LogicStringUtil::createString(nullptr, 0, 5));
    EXPECT_EQ(created->getByteLength(), 0);

    // Here the last argument is an end position, unlike in createString.
    std::unique_ptr<String> sub(LogicStringUtil::substring(s, 6, 11));
    EXPECT_EQ(kvtest::bytesOf(*sub), "world");

    StringBuilder b;
    LogicStringUtil::appendBytes(b, s, 0, 5);
    EXPECT_EQ(std::string(b.getBytes()), "hello");

    char dst[8] = "-------";
    LogicStringUtil::copyBytes(dst, 2, "abcdef", 1, 3);
    EXPECT_STREQ(dst, "--bcd--");
    // Source bytes 2 to 4 overlap target bytes 0 to 2, so the copy must not overwrite bytes it has
    // yet to read.
    LogicStringUtil::copyBytes(dst, 0, dst, 2, 3); // overlapping
    EXPECT_STREQ(dst, "bcdcd--");
}

TEST(LogicStringUtilTest, TakeOrDefault) {
    String target("old");
    // The test keeps no pointer to the new String, so its release is left to the call.
    LogicStringUtil::takeOrDefault(target, new String("taken"), "default");
    EXPECT_EQ(kvtest::bytesOf(target), "taken");
    LogicStringUtil::takeOrDefault(target, nullptr, "default");
    EXPECT_EQ(kvtest::bytesOf(target), "default");
}
