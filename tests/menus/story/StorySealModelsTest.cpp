// The story seal's sample models fit the rolled scroll they close: the cord
// hugs the roll, the wax sits sunk into its front over the cord, each
// emblem stands on the wax within its rim; every face looks outwards (the
// scene culls back faces); the table lies under the flat paper and
// reaches past the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/lib/StorySceneWriter.h"

namespace {

namespace scene = kv::storyscene;

struct Extent {
    float min[3] = {1e9f, 1e9f, 1e9f};
    float max[3] = {-1e9f, -1e9f, -1e9f};
    float radiusMin = 1e9f;  // distance from the roll's axis (y)
    float radiusMax = 0.0f;
};

Extent extentOf(const kv::ModelWriter::Mesh& mesh)
{
    Extent e;
    for (size_t v = 0; v + 2 < mesh.positions.size(); v += 3) {
        for (int k = 0; k < 3; ++k) {
            e.min[k] = std::min(e.min[k], mesh.positions[v + k]);
            e.max[k] = std::max(e.max[k], mesh.positions[v + k]);
        }
        const float r = std::hypot(mesh.positions[v], mesh.positions[v + 2]);
        e.radiusMin = std::min(e.radiusMin, r);
        e.radiusMax = std::max(e.radiusMax, r);
    }
    return e;
}

// Triangles whose winding (counter-clockwise = front) disagrees with the
// normals of their corners.
int inwardFaces(const kv::ModelWriter::Mesh& mesh)
{
    int inward = 0;
    const float* p = mesh.positions.data();
    const float* n = mesh.normals.data();
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint16_t a = mesh.indices[t];
        const uint16_t b = mesh.indices[t + 1];
        const uint16_t c = mesh.indices[t + 2];
        float e1[3];
        float e2[3];
        float normal[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = p[b * 3 + k] - p[a * 3 + k];
            e2[k] = p[c * 3 + k] - p[a * 3 + k];
            normal[k] = n[a * 3 + k] + n[b * 3 + k] + n[c * 3 + k];
        }
        const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
        if (cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2] < 0.0f) {
            ++inward;
        }
    }
    return inward;
}

TEST(StorySealModels, ThePiecesLayerOnTheRollsFront)
{
    constexpr float kRoll = 0.8f;
    const kv::ModelWriter::Mesh cord = scene::cordMesh();
    const kv::ModelWriter::Mesh wax = scene::waxMesh();
    const Extent c = extentOf(cord);
    const Extent w = extentOf(wax);
    EXPECT_GT(c.radiusMin, kRoll) << "the cord lies on the paper, not in it";
    EXPECT_LT(c.radiusMax, kRoll + 0.1f);
    EXPECT_GT(w.max[2], c.max[2]) << "the wax covers the cord at the front";
    // The wax's back corners are inside the roll: no gap under its rim.
    const float rim = std::max(w.max[0], w.max[1]);
    EXPECT_LT(std::hypot(rim, w.min[2]), kRoll);

    EXPECT_EQ(inwardFaces(cord), 0);
    EXPECT_EQ(inwardFaces(wax), 0);
    for (int32_t rarity = 0; rarity < scene::EmblemCount; ++rarity) {
        const kv::ModelWriter::Mesh emblem = scene::emblemMesh(rarity);
        const Extent e = extentOf(emblem);
        EXPECT_GT(e.max[2], w.max[2]) << "emblem " << rarity << " stands proud of the wax";
        EXPECT_LT(e.min[2], w.max[2]) << rarity;
        EXPECT_LT(std::max(e.max[0], e.max[1]), w.max[0] * 0.8f) << "emblem " << rarity << " within the rim";
        EXPECT_EQ(inwardFaces(emblem), 0) << rarity;
        // Each rarity in its own colour cell of the palette.
        ASSERT_FALSE(emblem.uvs.empty());
        EXPECT_EQ(static_cast<int32_t>(emblem.uvs[0] * scene::CellCount), scene::CellEmblem + rarity);
    }
}

TEST(StorySealModels, TheTableLiesUnderThePaperAndFillsTheView)
{
    const kv::ModelWriter::Mesh table = scene::tableMesh();
    const Extent t = extentOf(table);
    EXPECT_LT(t.max[2], -0.8f) << "below the flat paper";
    EXPECT_GE(std::min(-t.min[0], t.max[0]), 30.0f);
    EXPECT_GE(std::min(-t.min[1], t.max[1]), 20.0f);
    EXPECT_EQ(inwardFaces(table), 0);
    ASSERT_EQ(table.normals.size(), 12u);
    EXPECT_FLOAT_EQ(table.normals[2], 1.0f) << "faces the camera";

    std::string error;
    const std::vector<scene::OutputFile> files = scene::buildAll(error);
    ASSERT_EQ(files.size(), 10u) << error;
    for (const scene::OutputFile& file : files) {
        EXPECT_FALSE(file.bytes.empty()) << file.name;
    }
}

}  // namespace
