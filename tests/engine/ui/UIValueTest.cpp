/*
 * Checks how a component's descriptor record becomes a value object. createValue chooses the class
 * by the record's kind and carries over its name, limits or options; getType then tells which
 * class the result may be cast to. A kind without a value class gives null, even when the record
 * still holds options. A list made from a record without options starts with no storage and grows
 * as options are added.
 */
#include <gtest/gtest.h>

#include "engine/ui/UIValue.h"
#include "foundation/data/ComponentValue.h"

namespace {

using f::Ui::Value;

TEST(UIValues, DescriptorRecordsBecomeFloatAndListValues)
{
    kv::ComponentValue speed;
    speed.kind = kv::ComponentValue::FLOAT;
    speed.name = "Speed";
    speed.minimum = 1;
    speed.step = 0.5f;  // no "Max": the record holds 0
    auto value = f::Ui::createValue(speed, 7);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getType(), Value::Float);
    EXPECT_EQ(value->id, 7);
    EXPECT_EQ(value->name, "Speed");
    EXPECT_EQ(value->target, nullptr);
    const auto& fv = static_cast<const f::Ui::ValueFloat&>(*value);
    EXPECT_EQ(fv.minimum, 1.0f);
    EXPECT_EQ(fv.maximum, 0.0f);
    EXPECT_EQ(fv.step, 0.5f);

    kv::ComponentValue mode;
    mode.kind = kv::ComponentValue::LIST;
    mode.options = {{"Walk", 0, false}, {"Fly", 4, false}};
    auto list = f::Ui::createValue(mode, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getType(), Value::List);
    const auto& lv = static_cast<const f::Ui::ValueList&>(*list);
    ASSERT_EQ(lv.optionCount(), 2);
    // Options are fetched by place, not by their own index: place 1 is "Fly", whose index is 4,
    // and place 2, one past the last, gives null.
    EXPECT_EQ(lv.option(1)->name, "Fly");
    EXPECT_EQ(lv.option(1)->index, 4);
    EXPECT_EQ(lv.option(2), nullptr);

    mode.kind = kv::ComponentValue::BITMASK;
    EXPECT_EQ(f::Ui::createValue(mode, 1)->getType(), Value::Bitmask);
    mode.kind = kv::ComponentValue::CHECKBOX;
    EXPECT_EQ(f::Ui::createValue(mode, 1), nullptr);
}

TEST(UIValues, AnEmptyListGrowsWhenAnOptionIsAdded)
{
    kv::ComponentValue empty;
    empty.kind = kv::ComponentValue::LIST;
    auto value = f::Ui::createValue(empty, 0);
    auto& list = static_cast<f::Ui::ValueList&>(*value);
    EXPECT_EQ(list.optionCapacity(), 0);
    EXPECT_EQ(list.optionCount(), 0);
    for (int i = 0; i < 5; ++i) {
        list.addOption("o" + std::to_string(i), i * 10);
    }
    EXPECT_EQ(list.optionCount(), 5);
    // Storage grows ahead of the count: five additions leave room for eight.
    EXPECT_EQ(list.optionCapacity(), 8);
    EXPECT_EQ(list.option(0)->name, "o0");
    EXPECT_EQ(list.option(4)->index, 40);
}

}  // namespace
