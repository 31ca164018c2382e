#include "foundation/text/StringFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(StringFunctionsTest, DuplicateCString) {
    EXPECT_EQ(duplicateCString(nullptr), nullptr);
    const char* text = "copy me";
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
