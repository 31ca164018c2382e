// The roll of the story scroll: fully open it lies flat, fully rolled it is
// all spiral, in between the spiral starts where the flat part ends; the
// broken seal's pose holds after half a second.
#include <gtest/gtest.h>

#include <cmath>

#include "menus/story/PaperStrip.h"
#include "menus/story/ScrollPaper.h"

namespace {

TEST(PaperStrip, OpenFlatRolledSpiral)
{
    const kv::PaperStrip open = kv::buildPaperStrip(1.0f);
    EXPECT_EQ(open.flatCount, 100);
    EXPECT_FLOAT_EQ(open.overshoot, 0.0f);
    for (int i = 0; i < 100; ++i) {
        EXPECT_NEAR(open.frames[i * 6], 0.1f * static_cast<float>(i), 1e-5f);
        EXPECT_FLOAT_EQ(open.frames[i * 6 + 2], -0.8f);
        EXPECT_FLOAT_EQ(open.frames[i * 6 + 5], 1.0f);
    }
    EXPECT_NEAR(open.frames[99 * 6], 9.9f, 1e-5f);

    const kv::PaperStrip rolled = kv::buildPaperStrip(0.0f);
    EXPECT_EQ(rolled.flatCount, 0);
    // On the spiral: each point's distance to the centre (0, -0) shrinks,
    // and its normal points away from the centre.
    float last = 10.0f;
    for (int i = 0; i < 100; ++i) {
        const float x = rolled.frames[i * 6], z = rolled.frames[i * 6 + 2];
        const float distance = std::sqrt(x * x + z * z);
        EXPECT_LT(distance, last) << i;
        last = distance;
        EXPECT_NEAR(rolled.frames[i * 6 + 3] * x + rolled.frames[i * 6 + 5] * z, -distance, 1e-4f) << i;
    }
    EXPECT_NEAR(rolled.frames[2], -0.8f, 1e-5f) << "the spiral starts at the table";
}

TEST(PaperStrip, HalfOpenJoinsTheFlatPartAndShadesTheRoll)
{
    // Eased: 0.72^2 = 0.5184 of the length, 5.184 units lie flat.
    const kv::PaperStrip half = kv::buildPaperStrip(0.72f);
    EXPECT_EQ(half.flatCount, 52);
    EXPECT_NEAR(half.overshoot, 0.016f, 1e-4f);
    // The spiral starts where the flat part ends, on the table.
    EXPECT_NEAR(half.frames[52 * 6 + 2], -0.8f, 0.02f);
    // The strip feeds the paper, which shades from the column before the
    // roll on.
    kv::ScrollPaper paper;
    paper.create(kv::PaperStrip::Points);
    paper.update(half.frames.data(), kv::PaperStrip::Points, half.flatCount, 10.0f * half.overshoot);
    EXPECT_EQ(paper.colour(43, 0)[0], 255);
    EXPECT_EQ(paper.colour(44, 0)[0], 255 - 19);
    EXPECT_EQ(paper.colour(45, 0)[0], 136);
}

TEST(PaperStrip, TheSealPoseHoldsAfterHalfASecond)
{
    for (const float seconds : {0.5f, 0.75f, 3.0f}) {
        const kv::SealPose pose = kv::sealBreakPose(seconds);
        EXPECT_FLOAT_EQ(pose.angle, 4.0f);
        EXPECT_FLOAT_EQ(pose.sealOffset, 4.0f);
        EXPECT_FLOAT_EQ(pose.emblemOffset, 6.0f);
    }
    EXPECT_FLOAT_EQ(kv::sealBreakPose(0.25f).angle, 2.0f);
}

}  // namespace
