/*
 * These cases fix the behaviour of String, a UTF-8 text that keeps both a byte length and a
 * code-point count and holds short texts inline. They go from storage and assignment through
 * joining, counting, indexing, searching, cutting, replacing and formatting to the raw decoder.
 * Indexes are code points except in byteOffsetSubstring and decodeAt, which work on bytes. Indexed
 * reads move a cursor kept inside the String, so several tests jump backwards or append between
 * reads to show that it never changes a result. Malformed UTF-8 is part of the contract, and the
 * final digest ties the main operations together over such input.
 */
#include "foundation/text/String.h"
#include "support/ByteText.h"
#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {


// Reference decoder for walking tests: the code points a fresh-state walk yields.
std::vector<int32_t> walk(const std::string& bytes) {
    std::vector<int32_t> out;
    int32_t offset = 0;
    const auto n = static_cast<int32_t>(bytes.size());
    // decodeAt moves offset itself and returns a negative value at the end, which is the loop's
    // only exit. A zero code point would therefore be collected, not taken for the end.
    for (int32_t cp; (cp = String::decodeAt(bytes.data(), n, offset)) >= 0;) out.push_back(cp);
    return out;
}


} // namespace

TEST(StringStorageTest, ShortTextsLiveInline) {
    // Seven bytes are the most that stay inline; the eighth moves the text to the heap.
    EXPECT_TRUE(String("abcdefg").isStoredInline());
    EXPECT_FALSE(String("abcdefgh").isStoredInline());
    EXPECT_TRUE(String().isStoredInline());
    EXPECT_EQ(String().getByteLength(), 0);
    EXPECT_STREQ(String().c_str(), "");
}

TEST(StringStorageTest, AssignmentReusesHeapOfSameKindOnly) {
    String s("0123456789");
    // The raw pointer is kept only to compare addresses, to tell a reused buffer from a new one.
    const char* heap = s.c_str();
    s = "abcdefgh";
    EXPECT_EQ(s.c_str(), heap); // 8 bytes into a 10-byte heap buffer: kept
    EXPECT_EQ(kvtest::bytesOf(s), "abcdefgh");
    // A text short enough for inline storage goes back there, even though the heap buffer could
    // hold it.
    s = "abc";
    EXPECT_TRUE(s.isStoredInline());
    EXPECT_EQ(kvtest::bytesOf(s), "abc");
    s = "0123456789abcdef"; // longer than the buffer: a new one
    EXPECT_EQ(kvtest::bytesOf(s), "0123456789abcdef");
    EXPECT_EQ(s.getCodePointLength(), 16);
}

TEST(StringStorageTest, AssignmentFromOwnBytes) {
    String heapToInline("abcdefghij");
    // The source points into the buffer that this assignment gives up, so the bytes must be copied
    // before it is released.
    heapToInline = heapToInline.c_str() + 5;
    EXPECT_EQ(kvtest::bytesOf(heapToInline), "fghij");
    EXPECT_TRUE(heapToInline.isStoredInline());

    String heapToHeap("abcdefghijklmnop");
    // Twelve bytes still need the heap, and they come from the String's own sixteen-byte text.
    // Reusing the buffer means an overlapping move; replacing it means copying before the release.
    heapToHeap = heapToHeap.c_str() + 4;
    EXPECT_EQ(kvtest::bytesOf(heapToHeap), "efghijklmnop");

    String inlineShift("abcdef");
    // Source and destination overlap inside the inline bytes, one byte apart, so the copy must
    // tolerate overlap.
    inlineShift = inlineShift.c_str() + 1;
    EXPECT_EQ(kvtest::bytesOf(inlineShift), "bcdef");

    String self("hello world");
    const String& alias = self;
    // Assigning a String to itself must not drop the text before reading it.
    self = alias;
    EXPECT_EQ(kvtest::bytesOf(self), "hello world");
}

TEST(StringStorageTest, NullCStringsGiveEmptyText) {
    String fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.getByteLength(), 0);
    String s("a long heap text");
    // Assigning null also has to reset both lengths left by the earlier heap text, not just the
    // bytes.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.getByteLength(), 0);
    EXPECT_EQ(s.getCodePointLength(), 0);
    EXPECT_STREQ(s.c_str(), "");
}

TEST(StringStorageTest, BoundedAndCountedConstructors) {
    EXPECT_EQ(kvtest::bytesOf(String("hello", 3)), "hel");
    EXPECT_EQ(kvtest::bytesOf(String("hi", 10)), "hi"); // stops at the NUL
    // A negative limit is treated as zero bytes.
    EXPECT_EQ(String("hello", -4).getByteLength(), 0);
    const String given("abc", 3, 7); // the count is taken as given
    EXPECT_EQ(given.getCodePointLength(), 7);
    // With an explicit byte length and count the constructor does not look for a terminator, so
    // the NUL in the middle is kept as an ordinary byte.
    const char withNul[] = {'a', 0, 'b'};
    const String raw(withNul, 3, 3);
    EXPECT_EQ(raw.getByteLength(), 3);
    EXPECT_EQ(kvtest::bytesOf(raw), std::string(withNul, 3));
}

TEST(StringStorageTest, CopyAndMoveKeepLengths) {
    // The text has 13 bytes but 11 code points, so a copy or move that mixed up the two lengths
    // would show.
    const String original("h\xC3\xA9llo w\xC3\xB6rld");
    String copy(original);
    EXPECT_TRUE(copy.equals(original));
    // Copies do not share a buffer; each String has its own bytes.
    EXPECT_NE(copy.c_str(), original.c_str());
    EXPECT_EQ(copy.getCodePointLength(), 11);
    String moved(std::move(copy));
    EXPECT_TRUE(moved.equals(original));
    EXPECT_EQ(copy.getByteLength(), 0); // NOLINT: moved-from is empty
    String target("x");
    target = std::move(moved);
    EXPECT_EQ(target.getCodePointLength(), 11);
    String assigned;
    assigned = original;
    EXPECT_TRUE(assigned.equals(original));
}

TEST(StringConcatTest, JoinsBytesAndCodePoints) {
    const String a("ab");
    // The literal is split after \xA9 because a hex escape takes as many hex digits as follow, and
    // "def" would be read as part of it.
    const String b("c\xC3\xA9" "defgh");
    const String ab = a + b;
    EXPECT_EQ(kvtest::bytesOf(ab), "abc\xC3\xA9" "defgh");
    // Two code points from a and seven from b, while the byte length is ten because é takes two
    // bytes.
    EXPECT_EQ(ab.getCodePointLength(), 9);
    EXPECT_FALSE(ab.isStoredInline());
    // String + String adds the two code-point lengths as they are.
    EXPECT_EQ((String("ab", 2, 5) + String("c")).getCodePointLength(), 6);
    // Joins with a C string count again.
    EXPECT_EQ((String("ab", 2, 5) + "c").getCodePointLength(), 3);
    EXPECT_EQ(kvtest::bytesOf("x" + a), "xab");
    EXPECT_EQ(("\xC3\xA9" + a).getCodePointLength(), 3);
    EXPECT_EQ(kvtest::bytesOf(String("pre", String("fix"))), "prefix");
}

TEST(StringConcatTest, AppendInPlaceKeepsCursor) {
    String s("h\xC3\xA9llo");
    // This read leaves the cursor behind the two-byte é, so the appends below run on a String
    // whose cursor is already in use.
    EXPECT_EQ(s.codePointAt(3), 'l');
    s += String("\xC3\xBC");
    EXPECT_EQ(s.getCodePointLength(), 6);
    EXPECT_EQ(s.codePointAt(5), 0xFC);
    EXPECT_EQ(s.codePointAt(1), 0xE9);
    // The appended text is the buffer being extended, so its bytes and length must be taken before
    // that buffer grows or is replaced. Eight bytes become sixteen and six code points become
    // twelve.
    s += s;
    EXPECT_EQ(kvtest::bytesOf(s), "h\xC3\xA9llo\xC3\xBCh\xC3\xA9llo\xC3\xBC");
    EXPECT_EQ(s.getCodePointLength(), 12);
    String small("ab");
    small += small; // stays inline
    EXPECT_EQ(kvtest::bytesOf(small), "abab");
}

TEST(StringCountTest, CodePointCountingTable) {
    struct Case {
        const char* text;
        int32_t codePoints;
    };
    // Once a byte is rejected, it and every byte after it count as one each, with no return to
    // decoding. In F4 90 80 80 the first byte only opens a sequence, 90 is rejected and counts
    // one, and the two left count one each: 3. A sequence still open at the end adds nothing.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"h\xC3\xA9llo", 5},
        {"\xF0\x9F\x98\x80", 1},
        {"ab\xFF" "cd", 5},                // every byte after the bad one counts
        {"\xC3\xA9\xFF\xC3\xA9", 4},       // the trailing é is two bytes of reject
        {"a\xC3", 1},                      // a truncated tail counts nothing
        {"\xF0\x9F\x98", 0},
        {"\xED\xA0\x80", 2},               // surrogate
        {"\xE0\x80\x80", 2},               // overlong
        {"\xC0\xAF", 2},
        {"\xF4\x90\x80\x80", 3},           // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", 1},
        {"\xEF\xBB\xBFx", 2},
    };
    for (const Case& c : cases) {
        const String s(c.text);
        EXPECT_EQ(s.getCodePointLength(), c.codePoints) << c.text;
        // The byte length stays exact for broken text too; only the code-point count depends on
        // validity.
        EXPECT_EQ(s.getByteLength(), static_cast<int32_t>(strlen(c.text)));
    }
    EXPECT_EQ(String("h\xC3\xA9llo").getByteLength(), 6);
}

TEST(StringCodePointTest, CodePointAtTable) {
    struct Case {
        const char* text;
        int32_t index;
        int32_t expected;
    };
    // Unlike counting, reading by index recovers after a bad sequence: it yields 0xFFFD and
    // decodes on from the next byte. ED A0 80 gives 0xFFFD for ED A0 and another for the lone 80.
    // An index outside the text gives 0, so 0 alone does not tell the end from a NUL.
    const Case cases[] = {
        {"h\xC3\xA9llo", 0, 'h'},
        {"h\xC3\xA9llo", 1, 0xE9},
        {"h\xC3\xA9llo", 4, 'o'},
        {"h\xC3\xA9llo", 5, 0},
        {"h\xC3\xA9llo", 500, 0},
        {"h\xC3\xA9llo", -1, 0},
        {"\xF0\x9F\x98\x80!", 0, 0x1F600},
        {"\xF0\x9F\x98\x80!", 1, '!'},
        {"\xFF" "A", 0, 0xFFFD},
        {"\xFF" "A", 1, 'A'},
        {"\xC3" "A", 0, 0xFFFD}, // the rejecting byte belongs to the bad code point
        {"\xC3" "A", 1, 0},
        {"\xE2\x82", 0, 0xFFFD}, // ends inside a sequence
        {"\xE2\x82", 1, 0},
        {"\xED\xA0\x80", 0, 0xFFFD},
        {"\xED\xA0\x80", 1, 0xFFFD},
    };
    for (const Case& c : cases) EXPECT_EQ(String(c.text).codePointAt(c.index), c.expected) << c.text << " @" << c.index;
}

TEST(StringCodePointTest, AnyAccessOrderMatchesSequentialWalk) {
    // Long enough that the cursor passes the 16-bit limit.
    std::string text;
    // Mixing three-byte, invalid and one-byte pieces keeps byte offsets from being computed from
    // the index. The 30000 code points take 38572 bytes, which is past 32767.
    for (int i = 0; i < 30000; ++i) text += (i % 7 == 0) ? "\xE2\x82\xAC" : (i % 11 == 0) ? "\xFF" : "x";
    const std::vector<int32_t> expected = walk(text);
    const String s(text.c_str());
    // A xorshift generator with a fixed seed gives the same access order on each run, so a failure
    // can be repeated.
    uint32_t r = 12345;
    for (int k = 0; k < 3000; ++k) {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        // The index may land up to one place beyond the first position past the end, where 0 is
        // expected.
        const auto i = static_cast<int32_t>(r % (expected.size() + 2));
        const int32_t want = i < static_cast<int32_t>(expected.size()) ? expected[static_cast<size_t>(i)] : 0;
        ASSERT_EQ(s.codePointAt(i), want) << i;
    }
    // The random reads leave the cursor at an arbitrary place, so this walk must first get back to
    // the start.
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(s.codePointAt(static_cast<int32_t>(i)), expected[i]);
}

TEST(StringIndexOfTest, IndexOfTable) {
    struct Case {
        const char* text;
        const char* target;
        int32_t from;
        int32_t expected;
    };
    // Both the start and the result are code-point indexes: "wö" is found at 6 although it begins
    // at byte 7. An empty target matches at the start position as long as that is not beyond the
    // length, so 3 is found in "abc" and 4 is not.
    const Case cases[] = {
        {"abc", "b", 0, 1},
        {"abc", "", 3, 3},
        {"abc", "", 4, -1},
        {"abc", "c", 5, -1},
        {"abc", "abcd", 0, -1},
        {"abc", "x", 0, -1},
        {"abcabc", "bc", 2, 4},
        {"abcabc", "abc", 1, 3},
        {"aab", "ab", 0, 1},
        {"xabab", "abab", 0, 1},
        {"aaab", "aab", 0, -1},  // greedy: no going back after a partial match
        {"ababc", "abc", 0, -1}, // a restart keeps the code point it expected
        {"h\xC3\xA9llo w\xC3\xB6rld", "w\xC3\xB6", 0, 6},
        {"h\xC3\xA9llo", "\xC3\xA9l", 0, 1},
        {"h\xC3\xA9llo", "l", 3, 3},
        {"", "a", 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.text).indexOf(String(c.target), c.from), c.expected) << c.text << " / " << c.target;
        // The form without a start position must agree with a search from 0.
        if (c.from == 0) {
            EXPECT_EQ(String(c.text).indexOf(String(c.target)), c.expected);
        }
    }
}

TEST(StringIndexOfTest, RepeatedSearchesWalkForward) {
    std::string text;
    // Each group is four code points but five bytes, so separator number k sits at 4k + 3. A
    // result given in bytes would fail from the first match.
    for (int i = 0; i < 5000; ++i) text += "ab\xC3\xA9;";
    const String s(text.c_str());
    const String sep(";");
    int32_t from = 0;
    int32_t found = 0;
    // Starting one past each match moves the search forward; starting at the match itself would
    // find it again forever.
    for (int32_t at; (at = s.indexOf(sep, from)) >= 0; from = at + 1) {
        ASSERT_EQ(at, found * 4 + 3);
        ++found;
    }
    EXPECT_EQ(found, 5000);
    EXPECT_EQ(s.indexOf(sep, 2), 3); // going back resets the cursor
}

TEST(StringSubstringTest, SubstringTable) {
    struct Case {
        const char* text;
        int32_t begin;
        int32_t end;
        const char* expected;
        int32_t codePoints;
    };
    // The range is half open. A begin equal to the length is valid and empty, while a begin past
    // it is refused even when end matches it. An end before begin gives an empty text.
    const Case cases[] = {
        {"h\xC3\xA9llo", 1, 3, "\xC3\xA9l", 2},
        {"h\xC3\xA9llo", 0, 5, "h\xC3\xA9llo", 5},
        {"h\xC3\xA9llo", 5, 5, "", 0},
        {"h\xC3\xA9llo", 6, 6, "", 0},    // reported, empty
        {"h\xC3\xA9llo", -1, 2, "", 0},   // reported, empty
        {"h\xC3\xA9llo", 3, 99, "lo", 2}, // end held to the length
        {"h\xC3\xA9llo", 3, 1, "", 0},
        {"abcdefghijk", 2, 10, "cdefghij", 8},
        {"\xFF\xC3\xA9x", 1, 2, "\xC3\xA9", 1},
    };
    for (const Case& c : cases) {
        // The source is a temporary that dies at the end of this statement, so the piece must own
        // its bytes.
        const String sub = String(c.text).substring(c.begin, c.end);
        EXPECT_EQ(kvtest::bytesOf(sub), c.expected) << c.text << " [" << c.begin << "," << c.end << ")";
        EXPECT_EQ(sub.getCodePointLength(), c.codePoints);
    }
}

TEST(StringSubstringTest, ConsecutiveSubstringsOverLongText) {
    std::string text;
    // One code point in three takes two bytes, which makes 53334 bytes in all and carries the
    // cursor past 32767.
    for (int i = 0; i < 40000; ++i) text += (i % 3 == 0) ? "\xC3\xA9" : "z";
    const String s(text.c_str());
    std::string rebuilt;
    // Each piece starts where the last one ended, so a cursor off by one byte would damage the
    // joined text. The last piece starts at 39998 and asks for an end of 40005, which is held to
    // the length.
    for (int32_t i = 0; i < s.getCodePointLength(); i += 7) rebuilt += kvtest::bytesOf(s.substring(i, i + 7));
    EXPECT_EQ(rebuilt, text);
    EXPECT_EQ(kvtest::bytesOf(s.substring(3, 5)), "\xC3\xA9z"); // going back resets the cursor
}

TEST(StringSubstringTest, ByteOffsetSubstringTable) {
    struct Case {
        int32_t begin;
        int32_t end;
        const char* expected;
        int32_t codePoints;
    };
    const String s("h\xC3\xA9llo");
    // Byte ranges may split a character. Bytes 1 to 2 hold only the lead byte of é, an unfinished
    // sequence that counts 0. Bytes 2 onward start with a stray A9, which is rejected, so all four
    // bytes count one each.
    const Case cases[] = {
        {0, 3, "h\xC3\xA9", 2},
        {1, 2, "\xC3", 0},
        {2, 100, "\xA9llo", 4},
        {6, 6, "", 0},
        {7, 9, "", 0},  // reported
        {-1, 3, "", 0}, // reported
        {4, 2, "", 0},
    };
    for (const Case& c : cases) {
        // The result is a heap object that the caller must delete. Refused ranges also return an
        // empty String, not null.
        String* sub = s.byteOffsetSubstring(c.begin, c.end);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(kvtest::bytesOf(*sub), c.expected);
        EXPECT_EQ(sub->getCodePointLength(), c.codePoints);
        delete sub;
    }
}

TEST(StringReplaceTest, ReplaceTable) {
    struct Case {
        const char* text;
        const char* target;
        const char* replacement;
        const char* expected;
    };
    // An empty target puts the replacement before each code point and once at the end, so "ab"
    // becomes "-a-b-" and an empty text becomes "-". The search is as greedy as in indexOf, which
    // is why "aaab" keeps its "aab".
    const Case cases[] = {
        {"a%b%", "%", "", "ab"},
        {"ab", "", "-", "-a-b-"},
        {"", "", "-", "-"},
        {"", "a", "b", ""},
        {"aaa", "a", "bb", "bbbbbb"},
        {"abab", "ab", "", ""},
        {"abc", "x", "y", "abc"},
        {"h\xC3\xA9llo", "\xC3\xA9", "e", "hello"},
        {"100%% sure", "%", "", "100 sure"},
        {"aaab", "aab", "X", "aaab"},
        {"one, two, three", ", ", "|", "one|two|three"},
    };
    for (const Case& c : cases) {
        const String out = String(c.text).replace(String(c.target), String(c.replacement));
        EXPECT_EQ(kvtest::bytesOf(out), c.expected) << c.text;
        // The count must match that of a String built from the expected text, so replace may not
        // keep a stale count from its source.
        EXPECT_EQ(out.getCodePointLength(), String(c.expected).getCodePointLength());
    }
}

TEST(StringReplaceTest, TargetOfOnlyATruncatedSequenceEnds) {
    // Such a target counts no code points; the replacement must still finish.
    const String out = String("a\xC3" "b").replace(String("\xC3"), String("-"));
    // Only an upper bound is checked: three input bytes must not grow without end, but the exact
    // result is left open.
    EXPECT_LE(out.getByteLength(), 16);
}

TEST(StringCaseTest, CaseMappingTouchesAsciiOnly) {
    // The count 9 is deliberately not the real one, 6, so a recount would show. É and 0x7F stay as
    // they are, since only ASCII letters have their case changed.
    const String mixed("H\xC3\x89Llo\x7F", 7, 9);
    const String lower = mixed.toLowerCase();
    EXPECT_EQ(kvtest::bytesOf(lower), "h\xC3\x89llo\x7F");
    EXPECT_EQ(lower.getCodePointLength(), 9); // copied, not counted
    EXPECT_EQ(kvtest::bytesOf(mixed.toUpperCase()), "H\xC3\x89LLO\x7F");
}

TEST(StringCompareTest, EqualityAndPrefixes) {
    EXPECT_TRUE(String("abc").equals(String("abc")));
    EXPECT_FALSE(String("abc").equals(String("abd")));
    EXPECT_FALSE(String("abc").equals(String("abcd")));
    EXPECT_TRUE(String().equals(String("")));
    EXPECT_TRUE(String("ab", 2, 9).equals(String("ab"))); // bytes decide
    EXPECT_TRUE(String("abc") == String("abc"));

    EXPECT_TRUE(String("Hello").equalsIgnoreCase("hELLO"));
    // A match over the shorter length is not enough; the lengths must agree as well.
    EXPECT_FALSE(String("Hello").equalsIgnoreCase("hell"));
    EXPECT_FALSE(String("Hello").equalsIgnoreCase(nullptr));

    EXPECT_TRUE(String("hello").startsWith("he"));
    // An empty prefix always matches, whereas null never counts as an empty one.
    EXPECT_TRUE(String("hello").startsWith(""));
    EXPECT_TRUE(String("hello").startsWith("hello"));
    EXPECT_FALSE(String("hello").startsWith("hello!"));
    EXPECT_FALSE(String("hello").startsWith("hx"));
    EXPECT_FALSE(String("hello").startsWith(nullptr));
}

TEST(StringFormatTest, FormatsAndCutsAt1023Bytes) {
    EXPECT_EQ(kvtest::bytesOf(String::format("%d-%s", 7, "x")), "7-x");
    EXPECT_EQ(String::format("%s", "h\xC3\xA9").getCodePointLength(), 2);
    // A null format gives an empty text.
    EXPECT_EQ(String::format(nullptr).getByteLength(), 0);

    const std::string big(2000, 'q');
    const String cut = String::format("%s", big.c_str());
    EXPECT_EQ(cut.getByteLength(), 1023);
    EXPECT_EQ(kvtest::bytesOf(cut), big.substr(0, 1023));

    // A cut through a two-byte character leaves a truncated tail, not counted.
    const std::string tail = std::string(1022, 'a') + "\xC3\xA9";
    // The input is 1024 bytes, one too many. The cut keeps the 1022 letters and the lead byte of
    // é, hence 1023 bytes but 1022 code points.
    const String cutUtf8 = String::format("%s", tail.c_str());
    EXPECT_EQ(cutUtf8.getByteLength(), 1023);
    EXPECT_EQ(cutUtf8.getCodePointLength(), 1022);
}

TEST(StringValueOfTest, DecimalTexts) {
    struct Case32 {
        int32_t value;
        const char* text;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negates the
    // value would overflow. The 64-bit table ends on the same edge.
    const Case32 cases32[] = {{0, "0"}, {-1, "-1"}, {123, "123"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const Case32& c : cases32) {
        const String s = String::valueOf(c.value);
        EXPECT_EQ(kvtest::bytesOf(s), c.text);
        // Digits and the minus sign are one byte each, so the two lengths must be equal.
        EXPECT_EQ(s.getCodePointLength(), s.getByteLength());
    }
    struct Case64 {
        int64_t value;
        const char* text;
    };
    const Case64 cases64[] = {{0, "0"},
                              {-5, "-5"},
                              {int64_t{10000000000}, "10000000000"},
                              {INT64_MAX, "9223372036854775807"},
                              {INT64_MIN, "-9223372036854775808"}};
    for (const Case64& c : cases64) EXPECT_EQ(kvtest::bytesOf(String::valueOf(c.value)), c.text);

    EXPECT_EQ(kvtest::bytesOf(String::valueOf(true)), "true");
    EXPECT_EQ(kvtest::bytesOf(String::valueOf(false)), "false");
    // valueOf(bool) returns a reference to a lasting object, so callers must not delete it.
    EXPECT_EQ(&String::valueOf(true), &String::valueOf(true)); // one shared String
}

TEST(StringDecodeTest, DecodeAtMovesPastEachCodePoint) {
    // Six bytes: a, the two of é, an invalid FF, and a three-byte sequence missing its last byte.
    // The offset therefore goes 1, 3, 4, 6, with the unfinished tail taken in one step.
    const std::string text = "a\xC3\xA9\xFF\xE2\x82";
    const auto n = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    EXPECT_EQ(String::decodeAt(text.data(), n, offset), 'a');
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(String::decodeAt(text.data(), n, offset), 0xE9);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(String::decodeAt(text.data(), n, offset), 0xFFFD);
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(String::decodeAt(text.data(), n, offset), 0xFFFD);
    EXPECT_EQ(offset, n);
    // The end is reported as -1, not as the 0 that codePointAt gives, and the offset stays put, so
    // further calls are harmless.
    EXPECT_EQ(String::decodeAt(text.data(), n, offset), -1);
    EXPECT_EQ(offset, n);
}

TEST(StringDecodeTest, AllValidScalarsRoundTrip) {
    // Every scalar value encoded by hand decodes to itself as one code point.
    for (int32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x1000 ? 1 : 37)) {
        // Surrogates are not scalar values and the decoder rejects them, so they cannot
        // round-trip. Below 0x1000 the loop tries each value, and from there it goes in steps of
        // 37.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char b[4];
        int32_t n;
        if (cp < 0x80) {
            b[0] = static_cast<char>(cp);
            n = 1;
        } else if (cp < 0x800) {
            // The lead byte takes the bits above the low six: 0xE9 gives 0xC0 | 3 = C3, then 0x80
            // | 0x29 = A9.
            b[0] = static_cast<char>(0xC0 | (cp >> 6));
            b[1] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 2;
        } else if (cp < 0x10000) {
            // Twelve bits go into two continuation bytes: 0x20AC becomes E2 82 AC.
            b[0] = static_cast<char>(0xE0 | (cp >> 12));
            b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            b[2] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            // Three continuation bytes carry 18 bits: 0x1F600 becomes F0 9F 98 80.
            b[0] = static_cast<char>(0xF0 | (cp >> 18));
            b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            b[3] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 4;
        }
        int32_t offset = 0;
        ASSERT_EQ(String::decodeAt(b, n, offset), cp);
        ASSERT_EQ(offset, n);
        ASSERT_EQ(String::countCodePoints(b, n), 1) << cp;
    }
}

TEST(StringDigestTest, PinnedDigestOverManyOperations) {
    // Texts from a fixed byte alphabet with valid and broken UTF-8 pieces.
    const char* pieces[] = {"a", "b", "%", ",", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xC3", "\xED\xA0\x80", "ab"};
    // The state must start nonzero, because xorshift maps zero to zero and would repeat it
    // forever.
    uint32_t r = 2463534242u;
    // r is captured by reference so that each call moves the shared sequence on. Adding, dropping
    // or reordering a call changes all later inputs and so the digest.
    auto next = [&r]() {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return r;
    };
    Fnv1a64 h;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const uint32_t len = next() % 24;
        // 11 is the number of entries in pieces and has to follow that array.
        for (uint32_t i = 0; i < len; ++i) text += pieces[next() % 11];
        std::string target;
        // Targets have zero to two pieces, so empty ones and lone broken bytes come up too.
        const uint32_t tlen = next() % 3;
        for (uint32_t i = 0; i < tlen; ++i) target += pieces[next() % 11];
        const String s(text.c_str());
        const String t(target.c_str());
        h.addInt64(s.getCodePointLength());
        // The loop goes beyond the counted length to include reads past the end. For broken text
        // the count can also exceed what decoding yields, and those indexes read as 0.
        for (int32_t i = 0; i <= s.getCodePointLength() + 1; ++i) h.addInt64(s.codePointAt(i));
        h.addInt64(s.indexOf(t, static_cast<int32_t>(next() % 4)));
        const String rep = s.replace(t, String("<>"));
        h.addBytes(rep.c_str(), static_cast<size_t>(rep.getByteLength()));
        h.addInt64(rep.getCodePointLength());
        const auto b = static_cast<int32_t>(next() % 8);
        // The end is never before the begin, but the begin can lie past a short text, which brings
        // the refused, empty result into the digest.
        const String sub = s.substring(b, b + static_cast<int32_t>(next() % 8));
        h.addBytes(sub.c_str(), static_cast<size_t>(sub.getByteLength()));
        h.addInt64(sub.getCodePointLength());
    }
    // One changed result anywhere gives another value, without telling which operation caused it;
    // the table tests above help to find that.
    EXPECT_EQ(h.value(), 16147297866080464704ull);
}
