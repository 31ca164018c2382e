/*
 * Runs a printf-like formatter whose arguments carry their types, so that a format can be checked
 * against them before use. Accepted formats are compared with the expected text; refused ones must
 * return false and hand back the format unchanged. A last test asks for more output than the limit
 * and checks where the text is cut.
 */
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using f::SafeFormat;

TEST(PacksSafeFormat, AcceptedFormats)
{
    struct Case {
        const char* format;
        std::string expected;
        String out;
    };
    const String name("Spark");
    // The first column just labels a failure, so some rows hold a description instead of the
    // format. An integer keeps its own width whatever the length modifier: a 64-bit value prints
    // in full with plain %d, while a 32-bit 0xffffffff prints as -1 with %d and an int of -1 as
    // 4294967295 with %u. Surplus arguments are ignored.
    const Case cases[] = {
        {"%dd %dh", "3d 7h", SafeFormat::format("%dd %dh", {3, 7})},
        {"%i%%", "-12%", SafeFormat::format("%i%%", {-12})},
        {"x%s", "x1.5", SafeFormat::format("x%s", {"1.5"})},
        {"%s!", "Spark!", SafeFormat::format("%s!", {name})},
        {"%05d|%-4d|%+d", "00042|7   |+3", SafeFormat::format("%05d|%-4d|%+d", {42, 7, 3})},
        {"%ld %lld %hd", "1 2 3", SafeFormat::format("%ld %lld %hd", {1, 2, 3})},
        {"%u", "4294967295", SafeFormat::format("%u", {-1})},
        {"%x %X %o", "ff FF 10", SafeFormat::format("%x %X %o", {255, 255, 8})},
        {"%d of int64", "-5000000000", SafeFormat::format("%d", {int64_t(-5000000000)})},
        {"%d of uint32", "-1", SafeFormat::format("%d", {uint32_t(0xffffffffu)})},
        {"%.2f", "3.14", SafeFormat::format("%.2f", {3.14159})},
        {"%e", "1.000000e+00", SafeFormat::format("%e", {1.0})},
        {"%c", "A", SafeFormat::format("%c", {65})},
        {"%.3s|%5s|%-5s|", "abc|   ab|ab   |", SafeFormat::format("%.3s|%5s|%-5s|", {"abcdef", "ab", "ab"})},
        {"%2$s %1$s", "b a", SafeFormat::format("%2$s %1$s", {"a", "b"})},
        {"%1$d %1$d", "9 9", SafeFormat::format("%1$d %1$d", {9})},
        {"extra args", "7", SafeFormat::format("%d", {7, 8, "x"})},
        {"no conversions", "100%", SafeFormat::format("100%%", {})},
        {"null text arg", "(null)", SafeFormat::format("%s", {static_cast<const char*>(nullptr)})},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.out.c_str(), c.expected.c_str()) << c.format;
    }
}

TEST(PacksSafeFormat, RefusedFormatsComeBackRaw)
{
    struct Case {
        const char* format;
        bool accepted;
        String out;
    };
    String out;
    // Every run writes to the same out, so text left from the previous row would show up as a
    // mismatch. The call must come before the return, which copies out into the row.
    auto run = [&out](const char* format, std::initializer_list<f::FormatArg> args) {
        const bool accepted = SafeFormat::format(format, args, out);
        return Case{format, accepted, out};
    };
    // A single bad conversion refuses the whole format, even after a good one, as in "%d%n".
    // Integers and floating-point values do not stand in for each other, and a width or precision
    // taken from an argument with * is refused. Width 1000 is accepted in the bounded test, so the
    // limit lies between that and 99999.
    const Case cases[] = {
        run("%n", {1}),
        run("%d%n", {1, 2}),
        run("%p", {1}),
        run("%s", {1}),             // a number where a text is read
        run("%d", {"text"}),        // a text where a number is read
        run("%f", {1}),
        run("%d", {2.5}),
        run("%d %d", {1}),          // one argument short
        run("%s", {}),
        run("%*d", {5, 1}),
        run("%.*f", {2, 1.0}),
        run("%99999d", {1}),        // field too wide
        run("%.2000f", {1.0}),
        run("%1$d %d", {1, 2}),     // positional mixed with sequential
        run("%0$d", {1}),
        run("%3$d", {1, 2}),
        run("%q", {1}),
        run("%", {1}),
        run("abc%", {}),
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.accepted) << c.format;
        EXPECT_STREQ(c.out.c_str(), c.format) << c.format;
    }
    // check() gives the same verdict without producing any text.
    EXPECT_FALSE(SafeFormat::check("%n", {1}));
    EXPECT_FALSE(SafeFormat::check("%s", {1}));
    EXPECT_TRUE(SafeFormat::check("%s %d", {"a", 1}));
    // A null format gives an empty string.
    EXPECT_STREQ(SafeFormat::format(nullptr, {1}).c_str(), "");
}

TEST(PacksSafeFormat, OutputIsBounded)
{
    std::string format;
    // Forty fields of 1000 characters ask for 40000 bytes; reaching the limit cuts the output but
    // still counts as success.
    for (int i = 0; i < 40; ++i) {
        format += "%1000d";
    }
    String out;
    ASSERT_TRUE(SafeFormat::format(format.c_str(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                     21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                                     37, 38, 39, 40},
                                   out));
    EXPECT_EQ(out.getByteLength(), SafeFormat::MAX_OUTPUT);
    // A refused conversion after the limit is still found.
    EXPECT_FALSE(SafeFormat::check((format + "%n").c_str(), {1}));

    // A cut never splits a code point.
    std::string euros;
    // Each sign takes 3 bytes, 9000 in total, so a length not divisible by 3 would mean a sign was
    // cut apart.
    for (int i = 0; i < 3000; ++i) {
        euros += "\xe2\x82\xac";
    }
    const String cut = SafeFormat::format("%s", {euros.c_str()});
    EXPECT_EQ(cut.getByteLength() % 3, 0);
    EXPECT_LE(cut.getByteLength(), SafeFormat::MAX_OUTPUT);
    // A broken sign would also upset this ratio of one code point to three bytes.
    EXPECT_EQ(cut.getCodePointLength() * 3, cut.getByteLength());
}

} // namespace
