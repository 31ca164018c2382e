/*
 * Pins down how the parser reads text, including its departures from strict JSON. Most cases go
 * through rewrite, which parses and writes back, with "<fail>" standing for a refused text;
 * numberOf and stringOf look at a single root value instead. Later tests bound the nesting depth,
 * cut a document at successive lengths and compare lookups in large objects with repeated keys.
 * The last test feeds generated texts through the same path and folds the results into one digest,
 * so a small change in behaviour shows up.
 */
#include "support/LogicJSONTestSupport.h"
#include "foundation/util/Fnv1a.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using jsontest::Owned;
using jsontest::rewrite;
using namespace std::string_literals;

namespace {

struct TextCase {
    std::string input;
    std::string written; // "<fail>" when the parse must give null
};

// The index and input are added to the failure message because the cases share one assertion line.
void expectCases(const TextCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(rewrite(cases[i].input), cases[i].written) << "case " << i << ": " << cases[i].input;
    }
}

int64_t numberOf(const std::string& text) {
    Owned<> root = jsontest::parse(text);
    EXPECT_TRUE(root != nullptr) << text;
    // EXPECT_TRUE does not end the function, so a failed parse must return here before root is
    // dereferenced. The odd value is unlikely to match an expected number.
    if (!root) return INT64_C(-424242);
    EXPECT_EQ(root->getJSONNodeType(), LogicJSONNode::JSON_NODE_TYPE_NUMBER) << text;
    return static_cast<LogicJSONNumber*>(root.get())->getLongValue();
}

// The markers keep three outcomes apart: a refused text, a string node without a String, and an
// empty string, which comes back as "".
std::string stringOf(const std::string& text) {
    Owned<> root = jsontest::parse(text);
    if (!root) return "<fail>";
    EXPECT_EQ(root->getJSONNodeType(), LogicJSONNode::JSON_NODE_TYPE_STRING) << text;
    const String* value = static_cast<LogicJSONString*>(root.get())->getStringValue();
    return value != nullptr ? jsontest::stdOf(*value) : "<null>";
}

} // namespace

TEST(LogicJSONParser, ContainersAndSurroundings) {
    // Parsing stops once the root value is complete, so text after it is ignored. Inside a
    // container the rules are strict: a comma must separate two elements and may not precede the
    // closing bracket.
    const TextCase cases[] = {
        {"  \t\r\n{\"a\":1}", "{\"a\":1}"},
        {"{\"a\":1} trailing text [", "{\"a\":1}"},
        {"{}", "{}"},
        {"[]", "[]"},
        {" [ ] ", "[]"},
        {"{ \"a\" : [ 1 , { } , [ ] ] , \"b\" : null }", "{\"a\":[1,{},[]],\"b\":null}"},
        {"[1,2,]", "<fail>"},
        {"[1 2]", "<fail>"},
        {"[1,2", "<fail>"},
        {"[", "<fail>"},
        {"{\"a\" 1}", "<fail>"},
        {"{\"a\":1,}", "<fail>"},
        {"{\"a\":1", "<fail>"},
        {"{\"a\":}", "<fail>"},
        {"{1:2}", "<fail>"},
        {"{,}", "<fail>"},
        {"{\"a\":1 \"b\":2}", "<fail>"},
        {"", "<fail>"},
        {"   ", "<fail>"},
        {"]", "<fail>"},
        {"+1", "<fail>"},
        {"'a'", "<fail>"},
    };
    expectCases(cases, std::size(cases));
}

TEST(LogicJSONParser, NumbersIgnoreFractionAndExponentMarks) {
    EXPECT_EQ(numberOf("-12"), -12);
    // The dot and the exponent letter are skipped while digits keep accumulating: 3.25 goes 3, 32,
    // 325. The result is neither rounded nor scaled.
    EXPECT_EQ(numberOf("3.25"), 325);
    EXPECT_EQ(numberOf("1.5"), 15);
    EXPECT_EQ(numberOf("1e5"), 15);
    EXPECT_EQ(numberOf("2e3"), 23);
    EXPECT_EQ(numberOf("2E.3e"), 23);
    EXPECT_EQ(numberOf("007"), 7);
    EXPECT_EQ(numberOf("-"), 0);
    // The second minus ends the number before a digit was read, leaving 0; the rest is trailing
    // text after the root and is ignored.
    EXPECT_EQ(numberOf("--5"), 0);
    EXPECT_EQ(numberOf("-1-2"), -1);
    EXPECT_EQ(numberOf("12abc"), 12);
    EXPECT_EQ(numberOf("  42"), 42);
    EXPECT_EQ(numberOf("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(numberOf("-9223372036854775808"), INT64_MIN);

    Owned<> big = jsontest::parse("4294967297");
    ASSERT_TRUE(big);
    EXPECT_EQ(static_cast<LogicJSONNumber*>(big.get())->getIntValue(), 1);
    EXPECT_EQ(static_cast<LogicJSONNumber*>(big.get())->getLongValue(), INT64_C(4294967297));
    EXPECT_EQ(numberOf("2147483648"), INT64_C(2147483648));
    // The stored 64-bit value is intact, but 2147483648 is 2^31, which as a 32-bit int is the
    // lowest negative value.
    Owned<> wraps = jsontest::parse("2147483648");
    EXPECT_EQ(static_cast<LogicJSONNumber*>(wraps.get())->getIntValue(), INT32_MIN);

    // Inside an array the leftover of -1-2 is no longer ignorable, because a comma or bracket must
    // follow. Wrapping is modulo 2^64: 99999999999999999999 minus 5 * 2^64 is 7766279631452241919.
    // The dot is skipped, so 1.00000000000000000001 becomes 10^20 + 1 and ends two higher.
    const TextCase cases[] = {
        {"[-]", "[0]"},
        {"[1.5,-0.25,1e5]", "[15,-25,15]"},
        {"[-1-2]", "<fail>"},
        {"{\"n\":12.}", "{\"n\":12}"},
        // Digits beyond 64 bits wrap without an error: a long fraction in a
        // saved document still loads.
        {"9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "9223372036854775807"},
        {"99999999999999999999", "7766279631452241919"},
        {"[1,123456789012345678901234567890]", "[1,-4362896299872285998]"},
        {"1.00000000000000000001", "7766279631452241921"},
        {"0.00000000000000000001", "1"},
        {"{\"a\":18446744073709551617}", "{\"a\":1}"},
    };
    expectCases(cases, std::size(cases));
}

TEST(LogicJSONParser, StringsAndEscapes) {
    EXPECT_EQ(stringOf("\"a\\u0041b\""), "aAb");
    EXPECT_EQ(stringOf("\"\\\"\\/\\\\\\b\\f\\n\\r\\t\""), "\"/\\\b\f\n\r\t");
    EXPECT_EQ(stringOf("\"plain text\""), "plain text");
    EXPECT_EQ(stringOf("\"\""), "");
    EXPECT_EQ(stringOf("  \"x\""), "x");
    EXPECT_EQ(stringOf("\"h\xC3\xA9llo\""), "h\xC3\xA9llo");
    // Hex digits work in either case, and the code points are stored as UTF-8: U+00E9 becomes C3
    // A9.
    EXPECT_EQ(stringOf("\"\\u00e9\\u00C9\""), "\xC3\xA9\xC3\x89");
    EXPECT_EQ(stringOf("\"\\u20AC\""), "\xE2\x82\xAC");
    // Non-hex digits count as 0: \u00zz is code point 0, which appends nothing.
    EXPECT_EQ(stringOf("\"a\\u00zzb\""), "ab");
    EXPECT_EQ(stringOf("\"\\u0000\""), "");
    // The four bytes after \u are taken whatever they are, a quote included.
    EXPECT_EQ(stringOf("\"\\u4g\"xy\""), "\xE4\x80\x80y");
    EXPECT_EQ(stringOf("\"\\u4g\""), "<fail>");
    // Surrogate halves are kept unpaired.
    EXPECT_EQ(stringOf("\"\\ud83d\\ude00\""), "\xED\xA0\xBD\xED\xB8\x80");
    // Raw control bytes inside strings stand for themselves.
    EXPECT_EQ(stringOf("\"a\tb\x01\""), "a\tb\x01");
    // Before any escape the bytes are kept as they stand (invalid ones too);
    // after an escape every code point is re-encoded, invalid ones as U+FFFD.
    EXPECT_EQ(stringOf("\"a\xFF" "b\""), "a\xFF" "b");
    // The literal is split before b because a \x escape in C++ takes in all hex digits that
    // follow, and b is one.
    EXPECT_EQ(stringOf("\"\\n\xFF" "b\""), "\n\xEF\xBF\xBD" "b");
    // A lead byte swallows the byte that breaks its sequence, a quote too.
    EXPECT_EQ(stringOf("\"a\xC3\"b\""), "a\xC3\"b");

    EXPECT_EQ(stringOf("\"\\q\""), "<fail>");
    EXPECT_EQ(stringOf("\"\\"), "<fail>");
    EXPECT_EQ(stringOf("\"abc"), "<fail>");
    EXPECT_EQ(stringOf("\"ab\\n"), "<fail>");
    EXPECT_EQ(stringOf("\"\\u12"), "<fail>");
    EXPECT_EQ(stringOf("\"\xE2\x82"), "<fail>");
    EXPECT_EQ(stringOf("\""), "<fail>");
}

// A literal is matched for its own length and nothing after it is examined. At the root "truex"
// therefore passes as true, while in an array the x stands where a comma or bracket must be, and
// the parse fails.
TEST(LogicJSONParser, LiteralsCheckOnlyTheirOwnBytes) {
    const TextCase cases[] = {
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {"truex", "true"},
        {"nullnull", "null"},
        {"[true,false,null]", "[true,false,null]"},
        {"[truex]", "<fail>"},
        {"nul", "<fail>"},
        {"tru", "<fail>"},
        {"fals", "<fail>"},
        {"trUe", "<fail>"},
        {"nil", "<fail>"},
        {"[nul]", "<fail>"},
    };
    expectCases(cases, std::size(cases));
}

TEST(LogicJSONParser, BytesReadAsSignedValues) {
    // As signed bytes, 0x80 to 0xFE are negative and so sort below the space character, which is
    // why they count as whitespace; the three bytes of a UTF-8 byte order mark are skipped in this
    // way. 0xFF is -1, the same as the end marker. 0x7F stays positive, above the space, and is
    // refused.
    const TextCase cases[] = {
        {"\xEF\xBB\xBF{\"a\":[1]}", "{\"a\":[1]}"},
        {"\xEF\xBB\xBF", "<fail>"},
        {"\xEF\xBB", "<fail>"},
        // Bytes 0x80..0xFE and control bytes are whitespace outside strings.
        {"[1\xC3,2]", "[1,2]"},
        {"\x01\x1F[\x80" "1\x10,\xFE" "2]", "[1,2]"},
        {"{\xC3\"a\"\x90:\xA0" "5}", "{\"a\":5}"},
        // 0xFF reads like the end of the text.
        {"\xFF", "<fail>"},
        {"[\xFF" "1]", "<fail>"},
        {"[1,\xFF]", "<fail>"},
        {"{\"a\":true\xFF}", "<fail>"},
        // Inside a number it ends the number and is used up.
        {"[1\xFF]", "[1]"},
        {"{\"a\":1\xFF}", "{\"a\":1}"},
        {"[1\x7F]", "<fail>"},
        {"\x7F" "1", "<fail>"},
    };
    expectCases(cases, std::size(cases));
}

TEST(LogicJSONParser, RepeatedKeysAreKeptAndTheFirstIsFound) {
    Owned<> root = jsontest::parse("{\"a\":1,\"b\":2,\"a\":3}");
    ASSERT_TRUE(root);
    auto* object = static_cast<LogicJSONObject*>(root.get());
    EXPECT_EQ(object->getObjectCount(), 3);
    ASSERT_NE(object->getJSONNumber("a"), nullptr);
    EXPECT_EQ(object->getJSONNumber("a")->getIntValue(), 1);
    EXPECT_EQ(jsontest::write(object), "{\"a\":1,\"b\":2,\"a\":3}");
}

// A null pointer, an empty text and a valid text whose root is an array or number give null alike,
// so the caller cannot tell these cases apart by the result.
TEST(LogicJSONParser, ParseObjectWantsAnObjectRoot) {
    const String empty;
    const String array("[1]");
    const String text(" {\"k\":\"v\"} ");
    EXPECT_EQ(LogicJSONParser::parseObject(nullptr), nullptr);
    EXPECT_EQ(LogicJSONParser::parseObject(&empty), nullptr);
    EXPECT_EQ(LogicJSONParser::parseObject(&array), nullptr);
    EXPECT_EQ(LogicJSONParser::parseObject(String("12")), nullptr);
    Owned<LogicJSONObject> object(LogicJSONParser::parseObject(&text));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getObjectCount(), 1);
}

TEST(LogicJSONParser, NestingDepthIsBounded) {
    // The limit itself is still accepted: that many nested containers must come back unchanged,
    // and one more must be refused, for arrays and objects alike.
    const int32_t limit = LogicJSONParser::MAX_DEPTH;
    const auto arrays = [](int32_t depth) { return std::string(static_cast<size_t>(depth), '[') + "1" +
                                                   std::string(static_cast<size_t>(depth), ']'); };
    const auto objects = [](int32_t depth) {
        std::string text;
        for (int32_t i = 0; i < depth; ++i) text += "{\"k\":";
        text += "0";
        text += std::string(static_cast<size_t>(depth), '}');
        return text;
    };
    EXPECT_EQ(rewrite(arrays(limit)), arrays(limit));
    EXPECT_EQ(rewrite(arrays(limit + 1)), "<fail>");
    EXPECT_EQ(rewrite(objects(limit)), objects(limit));
    EXPECT_EQ(rewrite(objects(limit + 1)), "<fail>");
    // Empty containers at the innermost level count as well.
    EXPECT_EQ(rewrite(std::string(static_cast<size_t>(limit), '[') + "[]" + std::string(static_cast<size_t>(limit), ']')),
              "<fail>");
    // Hostile depth: refused without exhausting the stack.
    EXPECT_EQ(rewrite(std::string(1000000, '[')), "<fail>");
    // Arrays and objects alternate, so the depth has to carry over from one kind to the other; a
    // count that restarted at each change of kind would not stop this text.
    std::string mixed;
    for (int i = 0; i < 200000; ++i) mixed += "[{\"a\":";
    EXPECT_EQ(rewrite(mixed), "<fail>");
}

TEST(LogicJSONParser, EveryTruncationFailsCleanly) {
    const std::string text =
        "\xEF\xBB\xBF{\"id_hi\":12,\"id_lo\":-7,\"name\":\"K\\u00e9l\\n\xC3\xA9\",\"list\":[1,-2.5,3e4,[],{}],"
        "\"flags\":[true,false,null],\"nested\":{\"deep\":[[[\"x\\\"\"]]]}}";
    // The full text must parse first, otherwise the loop would pass without proving anything.
    ASSERT_NE(rewrite(text), "<fail>");
    // The closing brace of the root is the last byte, so no shorter prefix holds a complete value.
    for (size_t n = 0; n < text.size(); ++n) {
        EXPECT_EQ(rewrite(text.substr(0, n)), "<fail>") << "prefix " << n;
    }
}

TEST(LogicJSONParser, LargeObjectsKeepFirstEntryLookups) {
    std::string text = "{";
    // Keys repeat every 1000 entries, so k5 holds 5, 1005 and 2005, and the lookup below must
    // return 5. Writing the object must still give back the 3000 entries in order.
    for (int i = 0; i < 3000; ++i) {
        if (i > 0) text += ",";
        text += "\"k" + std::to_string(i % 1000) + "\":" + std::to_string(i);
    }
    text += "}";
    Owned<LogicJSONObject> object(LogicJSONParser::parseObject(jsontest::bytesOf(text)));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getObjectCount(), 3000);
    for (int i = 0; i < 1000; ++i) {
        const std::string key = "k" + std::to_string(i);
        const LogicJSONNumber* number = object->getJSONNumber(key.c_str());
        ASSERT_NE(number, nullptr) << key;
        EXPECT_EQ(number->getIntValue(), i);
    }
    EXPECT_EQ(object->getJSONNumber("k1000"), nullptr);
    EXPECT_EQ(jsontest::write(object.get()), text);
}

namespace {

// Small deterministic generator of lenient, sometimes broken, JSON texts.
struct TextGenerator {
    uint32_t state;

    // Advances the state with unsigned arithmetic, which wraps modulo 2^32, and returns a value
    // from 0 to n - 1; n must not be 0. The low 8 bits are dropped because they repeat with short
    // periods in this kind of generator.
    uint32_t next(uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }

    // Appends one random value to out. A pick below 3 gives noise that may break the text, 3 to 54
    // a scalar, 55 to 77 an object and 78 to 99 an array. Changing the tables, the thresholds or
    // the order of the next calls changes the texts and with them the pinned digest.
    void value(std::string& out, int depth) {
        static const char* const kScalars[] = {
            "0", "-17", "3.25", "1e5", "4294967297", "-", "true", "false", "null", "\"\"", "\"a\\u0041b\"",
            "\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", "\"h\xC3\xA9\"", "\"\\ud83d\"", "\"\xFF\"", "\"\\u00zz\"", "9223372036854775807",
        };
        static const char* const kNoise[] = {" ", "\t", "\xC3", "\xFF", ",", "]", "}", ":", "\"", "\\q", "truex", "+1"};
        const uint32_t pick = next(100);
        if (pick < 3) {
            out += kNoise[next(std::size(kNoise))];
            return;
        }
        // Past depth 4 a container is no longer opened, so the recursion ends with at most five
        // nested levels.
        if (depth > 4 || pick < 55) {
            out += kScalars[next(std::size(kScalars))];
            return;
        }
        const bool isObject = pick < 78;
        out += isObject ? '{' : '[';
        const uint32_t count = next(5);
        for (uint32_t i = 0; i < count; ++i) {
            // One separator in about 40 becomes a space, which leaves the comma out and makes the
            // container invalid.
            if (i > 0) out += next(40) == 0 ? " " : ",";
            if (next(3) == 0) out += ' ';
            if (isObject) {
                // With just seven possible names, repeated keys within one object are common.
                out += next(4) == 0 ? "\"k\"" : "\"key" + std::to_string(next(6)) + "\"";
                out += next(50) == 0 ? "" : ":";
            }
            value(out, depth + 1);
        }
        out += isObject ? '}' : ']';
    }
};

} // namespace

TEST(LogicJSONParser, PinnedDigestOfGeneratedTexts) {
    TextGenerator generator{20240611u};
    Fnv1a64 digest;
    int parsed = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        generator.value(text, 0);
        const std::string result = rewrite(text);
        if (result != "<fail>") ++parsed;
        digest.addBytes(result.data(), result.size());
        // The newline separates results, so moving bytes from one result to the next changes the
        // digest.
        digest.addByte('\n');
    }
    // Of the 3000 texts, 479 are refused. The count shows a change in what is accepted, while the
    // digest also reacts to a change in the written output.
    EXPECT_EQ(parsed, 2521);
    EXPECT_EQ(digest.value(), 3034072063707644761ull);
}
