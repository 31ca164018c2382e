#include "foundation/util/VisualRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(VisualRandom, SeededFillRepeatsIn14BitStepsAndTheCursorWraps)
{
    kv::VisualRandom::fill(42);
    float first[4];
    for (float& v : first) {
        v = kv::nextVisualRandom();
    }
    EXPECT_EQ(kv::VisualRandom::cursor(), 4u);
    EXPECT_EQ(first[0], kv::VisualRandom::at(1));  // the cursor moves before the read
    kv::VisualRandom::fill(42);
    for (float v : first) {
        EXPECT_EQ(kv::nextVisualRandom(), v);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        EXPECT_EQ(v * 16384.0f, static_cast<float>(static_cast<int>(v * 16384.0f)));
    }
    kv::VisualRandom::cursor() = 2047;
    EXPECT_EQ(kv::nextVisualRandom(), kv::VisualRandom::at(0));
    EXPECT_EQ(kv::VisualRandom::at(2048 + 5), kv::VisualRandom::at(5));
    kv::VisualRandom::fill(43);
    bool differs = false;
    for (uint32_t i = 0; i < 16; ++i) {
        kv::VisualRandom::fill(42);
        const float a = kv::VisualRandom::at(i);
        kv::VisualRandom::fill(43);
        differs = differs || a != kv::VisualRandom::at(i);
    }
    EXPECT_TRUE(differs);
}

} // namespace
