// The story scroll's sheet: its relief, its torn edges, the shading where the
// roll begins and the planar shadow.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "menus/story/ScrollPaper.h"

namespace {

using kv::ScrollPaper;

std::vector<float> flatFrames(int32_t columns)
{
    std::vector<float> frames(static_cast<size_t>(columns) * ScrollPaper::FrameFloats, 0.0f);
    for (int32_t i = 0; i < columns; ++i) {
        float* f = &frames[static_cast<size_t>(i) * ScrollPaper::FrameFloats];
        f[0] = -5.0f + 10.0f * static_cast<float>(i) / static_cast<float>(columns - 1);
        f[5] = -1.0f;
    }
    return frames;
}

TEST(ScrollPaper, ReliefCornersFoldAndLiftedEnds)
{
    ScrollPaper paper;
    paper.create(100);
    EXPECT_NEAR(paper.relief(0, 0), 0.3986f, 1e-4f);
    // 34 columns or fewer from the centre: no curl; row 4 is the fold.
    EXPECT_FLOAT_EQ(paper.relief(16, 0), 0.0f);
    EXPECT_FLOAT_EQ(paper.relief(50, 4), 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(paper.relief(0, 4), 0.3f) << "fold 0.2 plus the end's 0.1";
    EXPECT_LE(paper.relief(0, 8), 0.4f);
    EXPECT_LE(paper.relief(99, 0), 0.45f);
    EXPECT_GT(paper.relief(99, 0), paper.relief(96, 0));
}

TEST(ScrollPaper, RowsAndTornEdges)
{
    ScrollPaper paper;
    paper.create(100);
    const struct {
        int32_t column, row;
        float y;
    } cases[] = {{0, 0, 3.0f},   {20, 0, 2.8f},  {66, 0, 2.92f}, {5, 1, 2.7f},  {5, 3, 2.1f},
                 {5, 4, 0.0f},   {5, 5, -2.1f},  {5, 7, -2.7f},  {5, 8, -3.0f}, {51, 8, -2.92f}};
    for (const auto& c : cases) {
        const float* v = paper.vertex(c.column, c.row);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v[1], c.y, 1e-5f) << c.column << "," << c.row;
        if ((c.row != 0 && c.row != 8) || c.column == 20 || c.column == 51) {
            EXPECT_NEAR(v[4], c.y / 6.0f + 0.5f, 1e-5f) << c.column << "," << c.row;
        }
    }
    paper.release();
    EXPECT_TRUE(paper.empty());
}

TEST(ScrollPaper, ShadingWhereTheRollBegins)
{
    ScrollPaper paper;
    paper.create(100);
    const std::vector<float> frames = flatFrames(100);
    paper.update(frames.data(), 100, 50, 0.5f);
    using Bytes = std::array<uint8_t, 4>;
    EXPECT_EQ(paper.colour(41, 3), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(paper.colour(42, 3), (Bytes{196, 183, 183, 255}));
    EXPECT_EQ(paper.colour(43, 0), (Bytes{136, 127, 127, 255}));
    EXPECT_EQ(paper.colour(99, 8), (Bytes{136, 127, 127, 255}));
    // All flat: all white.
    paper.update(frames.data(), 100, 100, 0.5f);
    for (int32_t i : {0, 42, 99})
        EXPECT_EQ(paper.colour(i, 4), (Bytes{255, 255, 255, 255})) << i;
    // The relief follows the frame's normal; the nudges of row 4.
    const float* corner = paper.vertex(0, 0);
    EXPECT_NEAR(corner[2], -0.3986f, 1e-4f);
    EXPECT_NEAR(paper.vertex(0, 4)[0], -5.0f + 0.2f, 1e-5f);
    EXPECT_NEAR(paper.vertex(99, 4)[0], 5.0f - 0.15f, 1e-5f);
    // Updates do not drift: the same frames give the same sheet.
    const std::vector<float> first = paper.vertices();
    paper.update(frames.data(), 100, 100, 0.5f);
    // Byte for byte (the packed colours read as floats are not numbers).
    ASSERT_EQ(paper.vertices().size(), first.size());
    EXPECT_EQ(std::memcmp(paper.vertices().data(), first.data(), first.size() * sizeof(float)), 0);
}

TEST(ScrollPaper, ThePlanarShadowLandsOnItsPlane)
{
    const float n[3] = {0.0f, 0.0f, 1.0f};
    const float l[3] = {-0.4319342f, 0.2591605f, 0.8638684f};
    const std::array<float, 16> m = kv::makePlanarShadowMatrix(n, l, -0.5f);
    for (const auto& p : {std::array<float, 3>{1.0f, 2.0f, 3.0f}, std::array<float, 3>{-4.0f, 0.5f, -0.5f}}) {
        float q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
        EXPECT_NEAR(q[2], -0.5f, 1e-5f);
        // Moved along the light: the offset is parallel to L.
        const float t = (p[2] + 0.5f) / l[2];
        EXPECT_NEAR(q[0], p[0] - t * l[0], 1e-5f);
        EXPECT_NEAR(q[1], p[1] - t * l[1], 1e-5f);
    }
}

}  // namespace
