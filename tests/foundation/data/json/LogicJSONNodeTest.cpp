/*
 * Checks the node classes directly: their type numbers, value conversions, growth, lookup by index
 * or key, and cloning. Containers are filled with freshly allocated nodes, which they take over
 * and later release, then queried through typed getters that answer null when the stored node has
 * another type. Objects keep entries in insertion order, repeated keys included, and a lookup by
 * key finds the first one. Several checks compare the text from write, which shows a whole tree at
 * once.
 */
#include "support/LogicJSONTestSupport.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNull.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using jsontest::Owned;
using jsontest::write;

TEST(LogicJSONNode, TypesAndValues) {
    // The type numbers are pinned as literals, so reordering the constants in the node class makes
    // this fail.
    EXPECT_EQ(LogicJSONArray().getJSONNodeType(), 1);
    EXPECT_EQ(LogicJSONObject().getJSONNodeType(), 2);
    EXPECT_EQ(LogicJSONNumber().getJSONNodeType(), 3);
    EXPECT_EQ(LogicJSONString().getJSONNodeType(), 4);
    EXPECT_EQ(LogicJSONBoolean().getJSONNodeType(), 5);
    EXPECT_EQ(LogicJSONNull().getJSONNodeType(), 6);

    EXPECT_EQ(LogicJSONNumber(int32_t{-5}).getLongValue(), -5);
    // getIntValue keeps the low 32 bits: 0x1FFFFFFFF leaves 32 set bits, which is -1, and
    // -4294967296 leaves none, which is 0.
    EXPECT_EQ(LogicJSONNumber(INT64_C(0x1FFFFFFFF)).getIntValue(), -1);
    EXPECT_EQ(LogicJSONNumber(INT64_C(-4294967296)).getIntValue(), 0);
    // A default string node holds no String at all, which differs from holding an empty one.
    EXPECT_EQ(LogicJSONString().getStringValue(), nullptr);

    LogicJSONNumber number(INT64_C(77));
    number.destruct();
    EXPECT_EQ(number.getLongValue(), 0);
    LogicJSONBoolean flag(true);
    flag.destruct();
    EXPECT_FALSE(flag.getValue());
    LogicJSONString text(String("x"));
    text.destruct();
    // A second destruct must be harmless, because the destructor still runs on the same node when
    // the test ends.
    text.destruct();
    EXPECT_EQ(text.getStringValue(), nullptr);
}

TEST(LogicJSONArray, GrowthAccessAndWrongTypes) {
    EXPECT_EQ(LogicJSONArray().getCapacity(), 20);
    LogicJSONArray array(0);
    // Capacity 0 is accepted; the first add raises it to 5, and the sixth element, which no longer
    // fits, raises it to 10.
    EXPECT_EQ(array.getCapacity(), 0);
    array.add(new LogicJSONNumber(1));
    EXPECT_EQ(array.getCapacity(), 5);
    for (int i = 0; i < 5; ++i) array.add(new LogicJSONBoolean(i % 2 == 0));
    EXPECT_EQ(array.getCapacity(), 10);
    EXPECT_EQ(array.size(), 6);
    array.add(new LogicJSONObject());
    array.add(new LogicJSONArray(0));
    array.add(new LogicJSONString(String("s")));

    EXPECT_EQ(array.getJSONNumber(0)->getIntValue(), 1);
    EXPECT_TRUE(array.getJSONBoolean(1)->getValue());
    EXPECT_NE(array.getJSONObject(6), nullptr);
    EXPECT_NE(array.getJSONArray(7), nullptr);
    EXPECT_NE(array.getJSONString(8), nullptr);
    // Wrong type and out of range give null.
    EXPECT_EQ(array.getJSONNumber(1), nullptr);
    EXPECT_EQ(array.getJSONObject(0), nullptr);
    EXPECT_EQ(array.getJSONBoolean(6), nullptr);
    EXPECT_EQ(array.getJSONArray(8), nullptr);
    EXPECT_EQ(array.getJSONString(7), nullptr);
    // Nine nodes are stored, so 9 is the first index past the end, yet it still lies within the
    // capacity of 10; the bound has to be the size.
    for (int32_t index : {-1, 9, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(array.get(index), nullptr);
        EXPECT_EQ(array.getJSONNumber(index), nullptr);
        EXPECT_EQ(array.getJSONObject(index), nullptr);
    }

    array.destruct();
    EXPECT_EQ(array.size(), 0);
    // After destruct the array is empty but usable, and new nodes can be added.
    array.add(new LogicJSONNull());
    EXPECT_EQ(write(&array), "[null]");
}

TEST(LogicJSONObject, PutAndTypedGetters) {
    LogicJSONObject object(4);
    object.put("n", new LogicJSONNumber(7));
    object.put(String("b"), new LogicJSONBoolean(true));
    object.put("a", new LogicJSONArray(0));
    object.put("o", new LogicJSONObject());
    object.put("s", new LogicJSONString(String("v")));
    // A null node still makes an entry, so it counts towards the six and keeps its key at index 5.
    object.put("nothing", nullptr);
    EXPECT_EQ(object.getObjectCount(), 6);

    EXPECT_EQ(object.getJSONNumber("n")->getIntValue(), 7);
    EXPECT_TRUE(object.getJSONBoolean(String("b"))->getValue());
    EXPECT_NE(object.getJSONArray("a"), nullptr);
    EXPECT_NE(object.getJSONObject("o"), nullptr);
    EXPECT_EQ(jsontest::stdOf(*object.getJSONString("s")->getStringValue()), "v");

    EXPECT_EQ(object.getJSONNumber("b"), nullptr);
    EXPECT_EQ(object.getJSONBoolean("n"), nullptr);
    EXPECT_EQ(object.getJSONArray("o"), nullptr);
    EXPECT_EQ(object.getJSONObject("a"), nullptr);
    EXPECT_EQ(object.getJSONString("n"), nullptr);
    EXPECT_EQ(object.getJSONNumber("missing"), nullptr);
    EXPECT_EQ(object.getJSONNumber("nothing"), nullptr);
    // The cast picks the const char* overload; a null key simply finds nothing.
    EXPECT_EQ(object.getJSONNumber(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(object.getJSONNumber("N"), nullptr);

    EXPECT_EQ(jsontest::stdOf(*object.getKey(5)), "nothing");
    EXPECT_EQ(object.getKey(6), nullptr);
    EXPECT_EQ(object.get(-1), nullptr);
    EXPECT_EQ(object.get("o"), object.get(3));
}

TEST(LogicJSONObject, RepeatedKeysAndPointers) {
    LogicJSONObject object(0);
    auto* first = new LogicJSONNumber(1);
    object.put("k", first);
    object.put("k", new LogicJSONNumber(2));
    EXPECT_EQ(object.getObjectCount(), 2);
    EXPECT_EQ(object.getJSONNumber("k"), first);

    // A key first put with a null node keeps hiding later entries.
    object.put("z", nullptr);
    object.put("z", new LogicJSONNumber(3));
    EXPECT_EQ(object.getJSONNumber("z"), nullptr);

    // The same pointer is not stored twice (it would be released twice).
    object.put("other", first);
    object.put("k", first);
    // Two entries for k and two for z make four; the last two puts add nothing, whether the key is
    // new or already present.
    EXPECT_EQ(object.getObjectCount(), 4);
    EXPECT_EQ(write(&object), "{\"k\":1,\"k\":2,\"z\":null,\"z\":3}");
}

TEST(LogicJSONObject, LargeObjectsFindTheFirstEntry) {
    LogicJSONObject object(0);
    // 500 entries share 200 keys, so key0 occurs at 0, 200 and 400, and the lookup must return the
    // value 0. The count is large enough to test that any faster lookup keeps the first-entry
    // rule.
    for (int i = 0; i < 500; ++i) object.put(String::format("key%d", i % 200), new LogicJSONNumber(i));
    object.put("", new LogicJSONNumber(-1));
    EXPECT_EQ(object.getObjectCount(), 501);
    for (int i = 0; i < 200; ++i) {
        const String key = String::format("key%d", i);
        ASSERT_NE(object.getJSONNumber(key), nullptr);
        EXPECT_EQ(object.getJSONNumber(key)->getIntValue(), i);
        EXPECT_EQ(object.getJSONNumber(key.c_str())->getIntValue(), i);
    }
    EXPECT_EQ(object.getJSONNumber("")->getIntValue(), -1);
    EXPECT_EQ(object.getJSONNumber("key200"), nullptr);
    // Entry 499 was stored under 499 % 200, which is 99.
    EXPECT_EQ(*object.getKey(499), String("key99"));
}

TEST(LogicJSONNode, CloneIsDeepAndExact) {
    Owned<> original = jsontest::parse(
        "{\"a\":[1,2,{\"b\":\"text\",\"b\":null}],\"c\":{\"d\":true},\"e\":\"\\u00e9\",\"f\":-9223372036854775808}");
    ASSERT_TRUE(original);
    const std::string text = write(original.get());
    Owned<> copy(original->clone());
    ASSERT_TRUE(copy);
    // The original goes away before the copy is written, so a child shared between the two trees
    // would show up here.
    original.reset();
    EXPECT_EQ(write(copy.get()), text);

    auto* object = static_cast<LogicJSONObject*>(copy.get());
    // The clone reserves room for exactly its three elements, not the default 20.
    EXPECT_EQ(object->getJSONArray("a")->getCapacity(), 3);
    Owned<LogicJSONArray> arrayCopy(object->getJSONArray("a")->clone());
    EXPECT_EQ(arrayCopy->getCapacity(), 3);
    EXPECT_NE(arrayCopy->get(2), object->getJSONArray("a")->get(2));

    LogicJSONString nullText;
    // Cloning keeps a null String null and does not turn it into an empty one.
    Owned<LogicJSONString> nullCopy(nullText.clone());
    EXPECT_EQ(nullCopy->getStringValue(), nullptr);
    LogicJSONString someText(String("abc"));
    Owned<LogicJSONString> textCopy(someText.clone());
    EXPECT_NE(textCopy->getStringValue(), someText.getStringValue());
    EXPECT_TRUE(textCopy->getStringValue()->equals(*someText.getStringValue()));
}
