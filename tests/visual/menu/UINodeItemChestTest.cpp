// The chest widget's calls as the menu screens make them: the stand-in
// keeps what the chest scene will show behind the same calls.
#include "visual/menu/UINodeItemChest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::UINodeItemChest;

TEST(ChestWidget, TheCallsTheScreensMakeAndWhatTheyShow)
{
    f::UINode parent;
    parent.w = 120;
    parent.h = 100;
    UINodeItemChest* chest = UINodeItemChest::create(&parent, 4, 3, 0, -0.2f);
    ASSERT_EQ(chest->getParent(), &parent);
    EXPECT_EQ(chest->getType(), 15);
    EXPECT_EQ(chest->variant(), 4);
    EXPECT_EQ(chest->chestType(), 3);
    EXPECT_FLOAT_EQ(chest->z, -0.2f);
    EXPECT_FLOAT_EQ(chest->w, 120.0f);
    EXPECT_EQ(chest->frame, 3) << "drawn as the type's flat sprite";

    const struct {
        bool active;
        float value;
        float scale;
    } looks[] = {{false, -1.0f, 0.0f}, {false, 0.0f, 0.0f}, {false, 0.25f, 0.5f}, {false, 0.5f, 1.0f},
                 {true, 0.75f, 1.0f},  {false, 1.0f, 1.0f}, {false, 7.0f, 1.0f}, {false, NAN, 0.0f}};
    for (const auto& l : looks) {
        chest->setProgress(l.active, l.value);
        EXPECT_FLOAT_EQ(chest->drawScale(), l.scale) << l.value;
        EXPECT_GE(chest->progress(), -1.0f);
        EXPECT_LE(chest->progress(), 1.0f);
    }
    chest->setHighlight(true);
    EXPECT_TRUE(chest->highlighted());
    chest->setChestType(40);
    EXPECT_EQ(chest->chestType(), 0) << "a type the atlas does not hold shows type 0";
    chest->setChestType(-2);
    EXPECT_EQ(chest->frame, 0);
    chest->setProgress(false, 1.0f);
    chest->update(0.3f);
    chest->clearAnimation();
    EXPECT_FLOAT_EQ(chest->drawScale(), 1.0f);
}

}  // namespace
