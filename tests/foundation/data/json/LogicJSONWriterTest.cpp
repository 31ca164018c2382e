/*
 * Checks the text LogicJSONWriter produces byte for byte, from lone string literals up to a tree
 * that holds one node of every kind. That tree comes from everyKind() and is used twice: once
 * against the fixed text kEveryKindText, and once parsed back and written again, so that parser
 * and writer check each other. The last test starts from loosely formatted input instead and asks
 * only that a second rewrite changes nothing. Entries are expected in the order they were put, so
 * everyKind() and kEveryKindText must be changed together.
 */
#include "support/LogicJSONTestSupport.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNull.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"
#include "foundation/data/json/LogicJSONWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using jsontest::bytesOf;
using jsontest::Owned;
using jsontest::write;

namespace {

// Calls writeString directly, with no node around the text. The result is built from pointer and
// byte length, so it does not depend on where a terminator stands.
std::string literalOf(const std::string& bytes) {
    const String text = bytesOf(bytes);
    StringBuilder builder;
    LogicJSONWriter::writeString(&text, builder);
    return std::string(builder.getBytes(), static_cast<size_t>(builder.getByteLength()));
}

// One of every kind, nested, with texts that need escapes.
LogicJSONObject* everyKind() {
    // The tree is returned as a raw pointer, and each caller wraps it in Owned at once. Ten
    // entries follow although the constructor is given 4, so that argument is no upper limit.
    auto* root = new LogicJSONObject(4);
    root->put("num", new LogicJSONNumber(-42));
    root->put("max", new LogicJSONNumber(INT64_MAX));
    root->put("min", new LogicJSONNumber(INT64_MIN));
    root->put("str", new LogicJSONString(String("q\"/\\\b\f\n\r\t\x01 h\xC3\xA9 \xF0\x9F\x98\x80")));
    // A string node without a String is written as null, unlike the empty String under the key ""
    // below, which is written as a pair of quotes.
    root->put("nostr", new LogicJSONString());
    root->put("t", new LogicJSONBoolean(true));
    root->put("f", new LogicJSONBoolean(false));
    root->put("nil", new LogicJSONNull());
    auto* list = new LogicJSONArray();
    list->add(new LogicJSONNumber(0));
    list->add(new LogicJSONArray(0));
    list->add(new LogicJSONObject(0));
    auto* inner = new LogicJSONObject(4);
    inner->put("a/b", new LogicJSONArray(0));
    list->add(inner);
    root->put("list", list);
    root->put("", new LogicJSONString(String("")));
    return root;
}

// Mirrors the put order of everyKind(). Slashes appear as \/ in keys as well as in values, while
// the byte 0x01 and the UTF-8 sequences stand unescaped.
const char kEveryKindText[] =
    "{\"num\":-42,\"max\":9223372036854775807,\"min\":-9223372036854775808,"
    "\"str\":\"q\\\"\\/\\\\\\b\\f\\n\\r\\t\x01 h\xC3\xA9 \xF0\x9F\x98\x80\",\"nostr\":null,"
    "\"t\":true,\"f\":false,\"nil\":null,\"list\":[0,[],{},{\"a\\/b\":[]}],\"\":\"\"}";

} // namespace

TEST(LogicJSONWriter, StringLiterals) {
    EXPECT_EQ(literalOf(""), "\"\"");
    EXPECT_EQ(literalOf("a/b"), "\"a\\/b\"");
    EXPECT_EQ(literalOf("\b\t\n\f\r\"\\"), "\"\\b\\t\\n\\f\\r\\\"\\\\\"");
    // Other control characters and all non-ASCII text stay as they are.
    EXPECT_EQ(literalOf("\x01\x1F\x7F"), "\"\x01\x1F\x7F\"");
    // The second character here is a genuine U+FFFD in valid UTF-8. It must pass through
    // unchanged, just like the euro sign before it.
    EXPECT_EQ(literalOf("\xE2\x82\xAC\xEF\xBF\xBD"), "\"\xE2\x82\xAC\xEF\xBF\xBD\"");
    // Invalid UTF-8 is written as U+FFFD, one per broken sequence.
    EXPECT_EQ(literalOf("a\xFF" "b\xE2\x82"), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
    // C3 opens a two-byte sequence that A cannot complete, and one U+FFFD stands for both bytes.
    // The literal is split because A is a hex digit and would otherwise join the \xC3 escape.
    EXPECT_EQ(literalOf("\xC3" "A"), "\"\xEF\xBF\xBD\"");
    StringBuilder builder;
    LogicJSONWriter::writeString(nullptr, builder);
    EXPECT_STREQ(builder.getBytes(), "null");
}

TEST(LogicJSONWriter, ScalarsAndOrder) {
    // The temporary Owned lives until the end of the full expression, so the raw pointer from
    // get() stays valid while write() runs.
    EXPECT_EQ(write(Owned<>(new LogicJSONNumber(int32_t{-1})).get()), "-1");
    EXPECT_EQ(write(Owned<>(new LogicJSONNumber(INT32_MIN)).get()), "-2147483648");
    EXPECT_EQ(write(Owned<>(new LogicJSONNumber(INT64_MIN)).get()), "-9223372036854775808");
    EXPECT_EQ(write(Owned<>(new LogicJSONBoolean(true)).get()), "true");
    EXPECT_EQ(write(Owned<>(new LogicJSONNull()).get()), "null");

    Owned<LogicJSONObject> object(new LogicJSONObject(4));
    object->put("b", new LogicJSONNumber(1));
    object->put("a", new LogicJSONNumber(2));
    // With "b" put before "a", this fails if the writer sorts its keys.
    EXPECT_EQ(write(object.get()), "{\"b\":1,\"a\":2}");

    // Null children are written as null.
    object->put("z", nullptr);
    auto* array = new LogicJSONArray(2);
    array->add(nullptr);
    array->add(new LogicJSONNumber(3));
    object->put("arr", array);
    EXPECT_EQ(write(object.get()), "{\"b\":1,\"a\":2,\"z\":null,\"arr\":[null,3]}");
}

TEST(LogicJSONWriter, EveryKindByteForByte) {
    Owned<LogicJSONObject> root(everyKind());
    EXPECT_EQ(write(root.get()), kEveryKindText);
}

TEST(LogicJSONWriter, RoundTripOfEveryKind) {
    Owned<LogicJSONObject> root(everyKind());
    const std::string text = write(root.get());
    Owned<> parsed = jsontest::parse(text);
    // Must be a fatal check, because the lines below dereference the parsed tree.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(write(parsed.get()), text);

    auto* object = static_cast<LogicJSONObject*>(parsed.get());
    // INT64_MAX has no exact double, so a parser that went through floating point would not return
    // this value.
    EXPECT_EQ(object->getJSONNumber("max")->getLongValue(), INT64_MAX);
    EXPECT_EQ(object->getJSONNumber("min")->getLongValue(), INT64_MIN);
    EXPECT_EQ(jsontest::stdOf(*object->getJSONString("str")->getStringValue()),
              "q\"/\\\b\f\n\r\t\x01 h\xC3\xA9 \xF0\x9F\x98\x80");
    // A null String comes back as a null node.
    EXPECT_EQ(object->getJSONString("nostr"), nullptr);
    // The typed getter gives nullptr for a node of another kind. The untyped get() shows that the
    // key itself survived the round trip.
    EXPECT_EQ(object->get("nostr")->getJSONNodeType(), LogicJSONNode::JSON_NODE_TYPE_NULL);
    EXPECT_TRUE(object->getJSONBoolean("t")->getValue());
    EXPECT_FALSE(object->getJSONBoolean("f")->getValue());
    EXPECT_EQ(object->getJSONArray("list")->size(), 4);
    // Index 3 is the inner object, after 0, the empty array and the empty object.
    EXPECT_EQ(object->getJSONArray("list")->getJSONObject(3)->getJSONArray("a/b")->size(), 0);
    EXPECT_EQ(jsontest::stdOf(*object->getJSONString("")->getStringValue()), "");
}

TEST(LogicJSONWriter, RewritingIsStable) {
    // Lenient input normalises once; after that write(parse(x)) == x.
    const char* const inputs[] = {
        "  {\"a\" : 1.5, \"b\":[1e3 , -0.5], \"c\":\"\\u0041\\/\\ud800\xFF\"}",
        "[\"\xC3\xA9\",\"a\\u00zz\",\"\\t\x01\",true,null]",
        "\xEF\xBB\xBF{\"\":{\"\":[]}}",
    };
    for (const char* input : inputs) {
        const std::string once = jsontest::rewrite(input);
        // Stops the test on the failure marker, which would otherwise be fed back in as if it were
        // JSON text.
        ASSERT_NE(once, "<fail>") << input;
        EXPECT_EQ(jsontest::rewrite(once), once) << input;
    }
}
