/*
 * Exercises the LogicJSONHelper calls that move ints, bools, strings, LogicLong pairs and lists in
 * and out of a LogicJSONObject. The object comes either from parsed text or is filled through the
 * helper, and results are compared as values or as the text that write produces. The common theme
 * is tolerance: a null object, a missing key or a node of the wrong type yields a fallback or
 * leaves the target alone. TestList is the list type plugged into the template overloads.
 */
#include "support/LogicJSONTestSupport.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"
#include "foundation/util/LogicLong.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using jsontest::Owned;
using jsontest::write;

namespace {

// Stand-in for the logic layer's growable lists.
template <class T>
struct TestList {
    void ensureCapacity(int32_t n) { values.reserve(static_cast<size_t>(n)); }
    void add(T value) { values.push_back(value); }
    int32_t size() const { return static_cast<int32_t>(values.size()); }
    // Returning T by value lets one template serve int32_t and bool, since std::vector<bool>
    // yields proxy objects instead of references.
    T get(int32_t index) const { return values[static_cast<size_t>(index)]; }
    std::vector<T> values;
};

Owned<LogicJSONObject> parseObject(const std::string& text) {
    return Owned<LogicJSONObject>(LogicJSONParser::parseObject(jsontest::bytesOf(text)));
}

} // namespace

TEST(LogicJSONHelper, ScalarGettersFallBack) {
    Owned<LogicJSONObject> object =
        parseObject("{\"i\":-3,\"big\":4294967297,\"b\":true,\"s\":\"text\",\"wrong\":\"7\",\"nil\":null}");
    ASSERT_TRUE(object);
    EXPECT_EQ(LogicJSONHelper::getInt(object.get(), "i", 9), -3);
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1; a number outside the int range
    // wraps and does not trigger the default.
    EXPECT_EQ(LogicJSONHelper::getInt(object.get(), "big", 9), 1);
    EXPECT_EQ(LogicJSONHelper::getInt(object.get(), "wrong", 9), 9);
    EXPECT_EQ(LogicJSONHelper::getInt(object.get(), "missing", 9), 9);
    EXPECT_EQ(LogicJSONHelper::getInt(nullptr, "i", 9), 9);
    EXPECT_TRUE(LogicJSONHelper::getBool(object.get(), "b"));
    EXPECT_FALSE(LogicJSONHelper::getBool(object.get(), "i"));
    EXPECT_FALSE(LogicJSONHelper::getBool(object.get(), "missing"));
    EXPECT_EQ(LogicJSONHelper::getString(object.get(), "s", "def"), String("text"));
    EXPECT_EQ(LogicJSONHelper::getString(object.get(), "i", "def"), String("def"));
    EXPECT_EQ(LogicJSONHelper::getString(object.get(), "nil", "def"), String("def"));
    EXPECT_EQ(LogicJSONHelper::getString(nullptr, "s", ""), String(""));

    // A string node can exist while holding a null String pointer, and it has to read like a
    // missing key.
    object->put("nullString", new LogicJSONString());
    EXPECT_EQ(LogicJSONHelper::getString(object.get(), "nullString", "def"), String("def"));
}

TEST(LogicJSONHelper, LogicLongPairs) {
    Owned<LogicJSONObject> object(new LogicJSONObject(4));
    LogicJSONHelper::putLogicLong(object.get(), "id", LogicLong(12, -1));
    LogicJSONHelper::putInt(object.get(), "n", -5);
    LogicJSONHelper::putBool(object.get(), "f", false);
    EXPECT_EQ(write(object.get()), "{\"id_hi\":12,\"id_lo\":-1,\"n\":-5,\"f\":false}");

    EXPECT_TRUE(LogicJSONHelper::hasLogicLong(object.get(), "id"));
    LogicLong id;
    LogicJSONHelper::getLogicLong(object.get(), "id", &id);
    EXPECT_EQ(id.getHigherInt(), 12);
    EXPECT_EQ(id.getLowerInt(), -1);
    // This overload returns a heap object that the caller must free, hence the unique_ptr.
    std::unique_ptr<LogicLong> copy(LogicJSONHelper::getLogicLong(object.get(), "id"));
    EXPECT_TRUE(copy->equals(&id));
    LogicJSONHelper::getLogicLong(object.get(), "id", nullptr); // refused, no crash

    // hasLogicLong needs both halves as numbers: x lacks the low half, y lacks the high one, and w
    // holds a string as its low half.
    Owned<LogicJSONObject> half = parseObject("{\"x_hi\":5,\"y_lo\":6,\"w_hi\":1,\"w_lo\":\"2\"}");
    EXPECT_FALSE(LogicJSONHelper::hasLogicLong(half.get(), "x"));
    EXPECT_FALSE(LogicJSONHelper::hasLogicLong(half.get(), "y"));
    EXPECT_FALSE(LogicJSONHelper::hasLogicLong(half.get(), "w"));
    EXPECT_FALSE(LogicJSONHelper::hasLogicLong(nullptr, "w"));
    // Starting from 7,7 shows that a missing half is overwritten with 0 and does not keep its old
    // value.
    LogicLong x(7, 7);
    LogicJSONHelper::getLogicLong(half.get(), "x", &x);
    EXPECT_EQ(x.getHigherInt(), 5);
    EXPECT_EQ(x.getLowerInt(), 0);
}

TEST(LogicJSONHelper, ReadArrays) {
    Owned<LogicJSONObject> object =
        parseObject("{\"ints\":[1,-2,\"x\",4294967297,null],\"bools\":[true,1,false],\"no\":5,\"empty\":[]}");
    ASSERT_TRUE(object);

    TestList<int32_t> ints;
    LogicJSONHelper::readIntArray(object.get(), "ints", &ints);
    // Elements that are not numbers become 0 instead of being skipped, so list positions still
    // match the JSON array.
    EXPECT_EQ(ints.values, (std::vector<int32_t>{1, -2, 0, 1, 0}));
    LogicJSONHelper::readIntArray(object.get(), "no", &ints);
    LogicJSONHelper::readIntArray(object.get(), "missing", &ints);
    // Neither a non-array value nor a missing key touches the list, so the five earlier values
    // remain.
    EXPECT_EQ(ints.size(), 5);
    LogicJSONHelper::readIntArray(object.get(), "ints", static_cast<TestList<int32_t>*>(nullptr));

    std::unique_ptr<TestList<int32_t>> fresh(LogicJSONHelper::readIntArray<TestList<int32_t>>(object.get(), "ints"));
    EXPECT_EQ(fresh->values, ints.values);
    // A non-array value still gives a new, empty list and not null.
    std::unique_ptr<TestList<int32_t>> none(LogicJSONHelper::readIntArray<TestList<int32_t>>(object.get(), "no"));
    EXPECT_EQ(none->size(), 0);

    // The third slot keeps its 9, which proves that a capacity of 2 stops the copy early.
    int32_t buffer[3] = {9, 9, 9};
    EXPECT_EQ(LogicJSONHelper::readIntArray(object.get(), "ints", buffer, 2), 2);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], -2);
    EXPECT_EQ(buffer[2], 9);
    int32_t wide[8] = {};
    EXPECT_EQ(LogicJSONHelper::readIntArray(object.get(), "ints", wide, 8), 5);
    EXPECT_EQ(wide[3], 1);
    EXPECT_EQ(LogicJSONHelper::readIntArray(object.get(), "ints", wide, -1), 0);
    EXPECT_EQ(LogicJSONHelper::readIntArray(object.get(), "missing", wide, 8), 0);
    EXPECT_EQ(LogicJSONHelper::readIntArray(object.get(), "ints", nullptr, 8), 0);

    TestList<bool> bools;
    // The number 1 reads as false although the last argument is true, so that argument is not a
    // default for elements of the wrong type.
    LogicJSONHelper::readBoolArray(object.get(), "bools", &bools, true);
    EXPECT_EQ(bools.values, (std::vector<bool>{true, false, false}));
    LogicJSONHelper::readBoolArray(object.get(), "missing", &bools, true);
    LogicJSONHelper::readBoolArray(object.get(), "empty", &bools, false);
    EXPECT_EQ(bools.size(), 3);
}

TEST(LogicJSONHelper, WriteArrays) {
    Owned<LogicJSONObject> object(new LogicJSONObject(4));
    const int32_t values[] = {3, -1, INT32_MIN};
    // A null pointer, a zero count, an empty list and a null list leave the key out entirely, so
    // the expected text starts at v.
    LogicJSONHelper::writeIntArray(object.get(), "none", static_cast<const int32_t*>(nullptr), 3);
    LogicJSONHelper::writeIntArray(object.get(), "zero", values, 0);
    LogicJSONHelper::writeIntArray(object.get(), "v", values, 3);

    TestList<int32_t> ints;
    LogicJSONHelper::writeIntArray(object.get(), "emptyList", &ints);
    LogicJSONHelper::writeIntArray(object.get(), "nullList", static_cast<const TestList<int32_t>*>(nullptr));
    ints.add(8);
    LogicJSONHelper::writeIntArray(object.get(), "list", &ints);
    TestList<bool> bools;
    bools.add(true);
    bools.add(false);
    LogicJSONHelper::writeBoolArray(object.get(), "flags", &bools);
    EXPECT_EQ(write(object.get()), "{\"v\":[3,-1,-2147483648],\"list\":[8],\"flags\":[true,false]}");
    EXPECT_EQ(object->getJSONArray("v")->getCapacity(), 3);

    // Read back what was written.
    TestList<int32_t> back;
    LogicJSONHelper::readIntArray(object.get(), "v", &back);
    EXPECT_EQ(back.values, (std::vector<int32_t>{3, -1, INT32_MIN}));
}
