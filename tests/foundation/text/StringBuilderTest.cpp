/*
 * Checks a growing byte buffer that collects texts, numbers and code points and then yields a
 * String. Exact capacities are pinned, so a change to the growth rules shows up here even when the
 * built text stays right. The remaining tests cover range appends, UTF-8 encoding, and copying
 * between or within buffers.
 */
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Uses the stored length rather than the terminator, so a wrong byte count shows up as well.
std::string built(const StringBuilder& b) {
    return std::string(b.getBytes(), static_cast<size_t>(b.getByteLength()));
}

} // namespace

TEST(StringBuilderTest, Capacities) {
    EXPECT_EQ(StringBuilder().getCapacity(), 128);
    // Requests below 16, negative ones included, are raised to 16.
    EXPECT_EQ(StringBuilder(5).getCapacity(), 16);
    EXPECT_EQ(StringBuilder(-3).getCapacity(), 16);
    EXPECT_EQ(StringBuilder(100).getCapacity(), 100);
    EXPECT_EQ(StringBuilder().getByteLength(), 0);
    EXPECT_STREQ(StringBuilder().getBytes(), "");
}

TEST(StringBuilderTest, SingleBytesGrowOnlyAtTheEnd) {
    StringBuilder b;
    // 126 bytes and the terminator leave one byte free. The next append grows the buffer although
    // it would just fit, giving 260.
    for (int i = 0; i < 126; ++i) b.append('x');
    EXPECT_EQ(b.getCapacity(), 128);
    b.append('y');
    EXPECT_EQ(b.getCapacity(), 128 * 2 + 4);
    EXPECT_EQ(b.getByteLength(), 127);
    EXPECT_EQ(built(b), std::string(126, 'x') + "y");
}

TEST(StringBuilderTest, GrowthRules) {
    // Free space leaves out the terminator: 16 - 14 - 1 = 1. A text must be shorter than the free
    // space to avoid growth, so an exact fit grows too.
    StringBuilder runs(16);
    runs.append("abcdefghijklmn"); // 14 bytes, 15 free: fits
    EXPECT_EQ(runs.getCapacity(), 16);
    runs.append("o"); // 1 byte, 1 free: grows to (1 + 16) * 2 + 2
    EXPECT_EQ(runs.getCapacity(), 36);
    EXPECT_EQ(built(runs), "abcdefghijklmno");

    StringBuilder exact(16);
    exact.append("abcdefghijklmno"); // 15 bytes into 15 free: grows
    EXPECT_EQ(exact.getCapacity(), (15 + 16) * 2 + 2);

    StringBuilder numbers(16);
    numbers.append(int64_t{7}); // fewer than 32 free: 16 * 2 + 64
    EXPECT_EQ(numbers.getCapacity(), 96);
    // 96 - 1 - 1 = 94 bytes are free.
    numbers.append(int64_t{8}); // 94 free: no growth
    EXPECT_EQ(numbers.getCapacity(), 96);
    EXPECT_EQ(built(numbers), "78");
}

TEST(StringBuilderTest, AppendsTextsAndNumbers) {
    StringBuilder b;
    b.append(String("h\xC3\xA9"));
    b.append(" ");
    b.append(static_cast<const char*>(nullptr));
    b.append('!');
    b.append(int64_t{-42});
    b.append(',');
    // The smallest value has no positive counterpart in its type, so negating it before printing
    // would overflow.
    b.append(INT64_MIN);
    b.append(',');
    b.append(int32_t{0});
    b.append(',');
    b.append(INT32_MIN);
    EXPECT_EQ(built(b), "h\xC3\xA9 !-42,-9223372036854775808,0,-2147483648");
}

TEST(StringBuilderTest, CodePointRangeAppends) {
    const String s("h\xC3\xA9llo");
    struct Case {
        int32_t begin;
        int32_t end;
        const char* expected;
    };
    // Positions count code points and the end is exclusive: 1 to 3 covers the two-byte \xC3\xA9
    // and one 'l'. An end past the text is clamped, while a negative begin or a reversed range
    // adds nothing.
    const Case cases[] = {
        {1, 3, "\xC3\xA9l"}, {0, 5, "h\xC3\xA9llo"}, {5, 5, ""}, {6, 7, ""}, {-1, 2, ""}, {3, 50, "lo"}, {4, 2, ""},
    };
    for (const Case& c : cases) {
        StringBuilder b;
        b.append(s, c.begin, c.end);
        EXPECT_EQ(built(b), c.expected) << c.begin << "," << c.end;
    }
}

TEST(StringBuilderTest, ByteRangeAppends) {
    const String s("h\xC3\xA9llo");
    struct Case {
        int32_t begin;
        int32_t end;
        const char* expected;
    };
    // The same text is 6 bytes long here, and a range may cut a character: 1 to 2 takes just the
    // lead byte.
    const Case cases[] = {{0, 3, "h\xC3\xA9"}, {1, 2, "\xC3"}, {6, 6, ""}, {7, 8, ""}, {-2, 1, ""}, {4, 99, "lo"}};
    for (const Case& c : cases) {
        StringBuilder b;
        b.byteOffsetAppend(s, c.begin, c.end);
        EXPECT_EQ(built(b), c.expected) << c.begin << "," << c.end;
    }
}

TEST(StringBuilderTest, AppendCodePointTable) {
    struct Case {
        int32_t cp;
        const char* bytes;
    };
    // The rows sit on both sides of the points where the encoding gets longer: 0x7F and 0x80, then
    // 0x7FF and 0x800. 0x20AC splits into bits 2, 0x02 and 0x2C, giving E2 82 AC. Zero and values
    // outside Unicode add nothing.
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0, ""},
        {0x110000, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        StringBuilder b;
        b.appendCodePoint(c.cp);
        EXPECT_EQ(built(b), c.bytes) << std::hex << c.cp;
    }
}

TEST(StringBuilderTest, ToStringCountsCodePoints) {
    StringBuilder b;
    b.append("a\xC3\xA9");
    b.appendCodePoint(0x1F600);
    b.append('\xFF');
    b.append('z');
    std::unique_ptr<String> s(b.toString());
    // 1 + 2 + 4 + 1 + 1 bytes; the invalid FF counts as one code point, which makes 5.
    EXPECT_EQ(s->getByteLength(), 9);
    EXPECT_EQ(s->getCodePointLength(), 5);
    std::unique_ptr<String> empty(StringBuilder().toString());
    EXPECT_EQ(empty->getByteLength(), 0);
}

TEST(StringBuilderTest, AppendingOwnBytesAcrossGrowth) {
    StringBuilder b(16);
    b.append("0123456789");
    // Ten bytes do not fit into the 5 free, so the old buffer has to stay readable until its bytes
    // are copied.
    b.append(b.getBytes()); // grows while reading its own buffer
    EXPECT_EQ(built(b), "01234567890123456789");
    StringBuilder copy(b);
    // Growing or changing the copy must not reach the buffer of b.
    copy.append('!');
    EXPECT_EQ(built(b), "01234567890123456789");
    EXPECT_EQ(built(copy), "01234567890123456789!");
    b = copy;
    EXPECT_EQ(built(b), built(copy));
}
