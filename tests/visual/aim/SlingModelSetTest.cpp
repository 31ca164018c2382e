#include "visual/aim/SlingModelSet.h"
#include "visual/aim/SlingController.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Set = kv::SlingModelSet;

TEST(SlingModelSet, StrandsByModeAndTint)
{
    kv::SlingPose pose;
    pose.pouch[0] = -17.0f;
    pose.padA[0] = -17.0f;
    pose.padA[1] = 1.0f;
    pose.padB[0] = -17.0f;
    pose.padB[1] = -1.0f;
    pose.topLength = 4.0f;
    pose.bottomLength = 2.0f;
    pose.topAngle = 1.5707964f;
    pose.bottomAngle = -1.5707964f;
    struct Case {
        int32_t mode;
        float tint;
        std::vector<int32_t> parts;
        float plainA, chargedA;  // x scale of strand A's plain and charged parts (0: none)
    };
    const Case cases[] = {
        // Mode 0: whole charged strands with the toon look, and the glow over them.
        {0, 0.0f, {Set::POUCH, Set::PAD_A, Set::PAD_B, Set::STRAND, Set::STRAND, Set::GLOW, Set::GLOW}, 0, 4.0f},
        // Another mode with tint 0: only plain strands, no glow.
        {2, 0.0f, {Set::POUCH, Set::PAD_A, Set::PAD_B, Set::STRAND, Set::STRAND}, 4.0f, 0},
        // Part way: a plain stretch, then the charged rest with its glow.
        {2, 0.25f,
         {Set::POUCH, Set::PAD_A, Set::PAD_B, Set::STRAND, Set::STRAND, Set::STRAND, Set::STRAND, Set::GLOW,
          Set::GLOW},
         3.0f, 1.0f},
        {3, -2.0f, {Set::POUCH, Set::PAD_A, Set::PAD_B, Set::STRAND, Set::STRAND}, 4.0f, 0},
    };
    std::vector<Set::PartDraw> plan;
    for (const Case& c : cases) {
        Set::planBand(pose, 0.75f, c.mode, c.tint, false, plan);
        std::vector<int32_t> parts;
        for (const Set::PartDraw& d : plan) {
            parts.push_back(d.part);
            EXPECT_EQ(d.model[14], 0.75f);
            EXPECT_EQ(d.shader, d.part == Set::GLOW ? Set::SHADER_GLOW : Set::SHADER_TOON);
            EXPECT_EQ(d.additive, d.part == Set::GLOW);
        }
        EXPECT_EQ(parts, c.parts) << c.mode << " " << c.tint;
        // Strand A lies along +y (pad A angle pi/2): its x scale is the model's column 0 length.
        const float s = kv::getBandModeScale(c.mode) + 0.02f;
        if (c.plainA > 0) {
            EXPECT_NEAR(plan[3].model[1], c.plainA, 1e-5f);
            EXPECT_FLOAT_EQ(plan[3].colour[3], s);
        }
        if (c.chargedA > 0) {
            const size_t charged = c.plainA > 0 ? 5 : 3;
            EXPECT_NEAR(plan[charged].model[1], c.chargedA, 1e-5f);
            // The charged part starts where the plain one ends.
            EXPECT_NEAR(plan[charged].model[13], 1.0f + (4.0f - c.chargedA), 1e-5f);
            EXPECT_FLOAT_EQ(plan[charged].colour[3], c.mode != 0 ? 0.02f : s);
            EXPECT_GE(plan.back().colour[3], 0.4f);
            EXPECT_LE(plan.back().colour[3], 1.0f);
        }
    }
    // The silhouette look draws every part black with the plain shader.
    Set::planBand(pose, 0.0f, 2, 0.0f, true, plan);
    EXPECT_EQ(plan[0].shader, Set::SHADER_PLAIN);
    EXPECT_EQ(plan[0].colour[0], 0.0f);
    EXPECT_EQ(plan[0].colour[3], 1.0f);
}

}  // namespace
