// Meshes made in code: quads, grids and the subdivided sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFactory.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

// Builds meshes in code and checks their vertex and index arrays, their counts and whether the
// hardware side holds an upload. The factories can upload while they build, so the fixture starts
// graphics on top of the base setup before each test. Where a factory is told to free its arrays
// after the upload, only counts and the hardware state are left to check. Each test deletes the
// meshes it gets, and a refused size gives null, so there is nothing to delete.
class MeshFactoryTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A fatal failure in the base setup only returns from that function, so it has to be
        // tested here before graphics are started.
        if (HasFatalFailure()) return;
        startGraphics(0, false);
    }
};

TEST_F(MeshFactoryTest, QuadsAndLines) {
    f::Mesh* quad = f::createQuadMeshP(2, 2);
    const auto* p = reinterpret_cast<const float*>(quad->buffer.vertices);
    // The corners go round from the top right. A 2 x 2 quad is centred on the origin, so each
    // coordinate is half the size, 1 or -1. Positions are three floats apart.
    const float expected[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[3 * i], expected[i][0]) << i;
        EXPECT_EQ(p[3 * i + 1], expected[i][1]) << i;
    }
    EXPECT_TRUE(quad->buffer.hardware->isValid());
    delete quad;

    f::Mesh* kept = f::createQuadMeshPT(4, 2, false);
    EXPECT_FALSE(kept->buffer.hardware->isValid());
    // Float 1 is the first corner's y: half the height of 2.
    EXPECT_EQ(reinterpret_cast<const float*>(kept->buffer.vertices)[1], 1.0f);
    delete kept;
    f::Mesh* uploaded = f::createQuadMeshPT(4, 2, true);
    EXPECT_TRUE(uploaded->buffer.hardware->isValid());
    // The upload frees the vertex array but keeps the counts, so code must not read vertices after
    // asking for an upload here.
    EXPECT_EQ(uploaded->buffer.vertices, nullptr);
    EXPECT_EQ(uploaded->buffer.indexCount, 6);
    delete uploaded;

    f::Mesh* triangle = f::createIndexTriangleMesh();
    EXPECT_EQ(triangle->buffer.vertexCount, 3);
    EXPECT_EQ(triangle->buffer.vertices, nullptr);
    delete triangle;
}

TEST_F(MeshFactoryTest, GridsAndRefusedSizes) {
    f::Mesh* grid = f::createGridMesh(2, 4, 1, 1, 0, false);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->buffer.vertexCount, 4);
    // One cell is two triangles sharing the diagonal from 1 to 2. Vertices 0 and 1 are the top
    // row, 2 and 3 the row below.
    EXPECT_EQ(std::vector<uint16_t>(grid->buffer.indices, grid->buffer.indices + 6),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    const auto* v = reinterpret_cast<const f::VertexPTNC*>(grid->buffer.vertices);
    EXPECT_EQ(v[0].x, -1.0f);
    EXPECT_EQ(v[0].y, 2.0f);  // rows run from the top
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[3].nz, -1.0f);
    delete grid;

    f::Mesh* flat = f::createGridMesh(2, 4, 3, 2, 1, true);
    ASSERT_NE(flat, nullptr);
    // 3 x 2 cells need 4 x 3 = 12 vertices, and 6 cells of two triangles need 6 x 6 = 36 indices.
    EXPECT_EQ(flat->buffer.vertexCount, 12);
    EXPECT_EQ(flat->buffer.indexCount, 36);
    EXPECT_TRUE(flat->buffer.hardware->isValid());
    delete flat;

    // Negative counts and grids whose 16-bit indices would wrap are refused.
    EXPECT_EQ(f::createGridMesh(1, 1, -2, 3, 0, false), nullptr);
    EXPECT_EQ(f::createGridMesh(1, 1, 3, -1, 0, false), nullptr);
    // 301 x 301 = 90601 vertices, more than the 65536 a 16-bit index can reach.
    EXPECT_EQ(f::createGridMesh(1, 1, 300, 300, 0, false), nullptr);
}

TEST_F(MeshFactoryTest, SphereLevelsShareCornersAndStopAtThree) {
    struct Case {
        int32_t level;
        size_t vertices;
        size_t triangles;
    };
    // Each level splits a triangle into four and adds one vertex per edge: 20 triangles have 30
    // edges, so level 1 has 12 + 30 = 42 vertices and 80 triangles.
    const Case cases[] = {{0, 12, 20}, {1, 42, 80}, {2, 162, 320}};
    for (const Case& c : cases) {
        f::Mesh* sphere = f::createSphereMesh(c.level, false, 2.0f);
        ASSERT_NE(sphere, nullptr);
        // Counting distinct indices shows the sharing: if each triangle made its own midpoints,
        // level 1 would use 12 + 60 = 72 vertices.
        std::set<uint16_t> used(sphere->buffer.indices, sphere->buffer.indices + sphere->buffer.indexCount);
        EXPECT_EQ(used.size(), c.vertices) << c.level;
        EXPECT_EQ(size_t(sphere->buffer.indexCount) / 3, c.triangles) << c.level;
        const auto* v = reinterpret_cast<const f::VertexPTNC*>(sphere->buffer.vertices);
        for (uint16_t i : used) {
            EXPECT_NEAR(std::sqrt(v[i].x * v[i].x + v[i].y * v[i].y + v[i].z * v[i].z), 2.0f, 1e-4f);
            EXPECT_GE(v[i].v, -1.0f);
            EXPECT_LE(v[i].v, 0.0f);
        }
        EXPECT_TRUE(sphere->buffer.hardware->isValid());
        delete sphere;
    }
    // Level 3 is the highest accepted. The flag true frees the vertex array, which the loop above
    // kept with false in order to read it.
    f::Mesh* freed = f::createSphereMesh(3, true, 1.0f);
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(freed->buffer.vertices, nullptr);
    delete freed;
    EXPECT_EQ(f::createSphereMesh(4, true, 1.0f), nullptr);
    EXPECT_EQ(f::createSphereMesh(-1, true, 1.0f), nullptr);
}

}  // namespace
