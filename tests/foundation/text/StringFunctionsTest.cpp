/*
 * These cases pin down three text helpers: copying a C string, replacing text in place inside a
 * std::string, and parsing a whole decimal number between bounds. The last two are driven by
 * tables whose rows run through one loop, and a failing row prints its input. Results come back in
 * different ways: as a new array, through the edited string, or as a bool with an output argument.
 */
#include "foundation/text/StringFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(StringFunctionsTest, DuplicateCString) {
    EXPECT_EQ(duplicateCString(nullptr), nullptr);
    const char* text = "copy me";
    // The caller owns the copy. Holding it as char[] means it is released with delete[], so the
    // function has to allocate with new[].
    std::unique_ptr<char[]> copy(duplicateCString(text));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), text);
    EXPECT_STREQ(copy.get(), text);
    std::unique_ptr<char[]> empty(duplicateCString(""));
    EXPECT_STREQ(empty.get(), "");
}

TEST(StringFunctionsTest, ReplaceAllTable) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // Replaced text is not searched again: "aaa" with "a" to "aa" gives six letters, where
    // rescanning would never end. An empty search text changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "", "x", "abc"},
        {"a.b.c", ".", "", "abc"},
        {"xx", "x", "y", "yy"},
        {"abcabc", "bc", "BCD", "aBCDaBCD"},
        {"", "a", "b", ""},
        {"nothing", "z", "y", "nothing"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        replaceAll(s, c.from, c.to);
        EXPECT_EQ(s, c.expected) << c.text;
    }
}

// Only a whole text of digits (after an optional '-') within the bounds is a
// number: a NUL byte or anything else after the digits refuses it.
TEST(StringFunctionsTest, ParseWholeDecimalTakesOnlyTheWholeText) {
    using namespace std::string_literals;
    struct Case {
        // A std::string keeps its own length, so the rows with embedded NUL bytes reach the parser
        // whole.
        std::string text;
        bool read;
        int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"12345", true, 12345},
        {"-7", true, -7},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5\n", false, 0},
        {"5\0"s, false, 0},
        {"5\0garbage"s, false, 0},
        {"\0"s "5", false, 0},
        {"5x", false, 0},
        {"0x10", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // The marker -99 lies outside every row's value, so it shows that a refused text leaves
        // the output argument untouched.
        int64_t value = -99;
        EXPECT_EQ(parseWholeDecimal(c.text, INT32_MIN, INT32_MAX, value), c.read) << c.text.size() << " " << c.text;
        EXPECT_EQ(value, c.read ? c.value : -99) << c.text;
    }
    int64_t value = 0;
    EXPECT_FALSE(parseWholeDecimal("0", 1, 10, value)) << "below the bounds";
    EXPECT_TRUE(parseWholeDecimal("10", 1, 10, value));
    EXPECT_EQ(value, 10);
}
