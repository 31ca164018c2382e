// Batched and single lines: capacity, empty flushes, kept arrays, and a
// golden of both kinds in 2D and in the world.
#include <gtest/gtest.h>

#include "engine/gfx/LineBatch.h"
#include "engine/gfx/Mesh.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

// Draws lines both ways the batch offers, collected with reserve(), addLine() and flush(), or one
// by one between begin() and end(), and checks counts, GL calls and the picture. The batch is
// static state shared by the tests, so it is set up after graphics start and shut down before the
// base fixture's teardown.
class LineBatchTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function alone, so without this
        // check the test would go on without graphics.
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        f::LineBatch::init();
        f::gl().ClearColor(0.1f, 0.1f, 0.12f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        f::LineBatch::shutdown();
        GfxTest::TearDown();
    }
};

TEST_F(LineBatchTest, CapacityEmptyFlushAndKeptArrays) {
    f::LineBatch::reserve(3, 1);
    for (int i = 0; i < 5; ++i) f::LineBatch::addLine({0, float(i), 0}, {10, float(i), 0}, {1, 1, 1, 1});
    EXPECT_EQ(f::LineBatch::count(), 3);  // the third is the last one kept
    f::LineBatch::reserve(2, 1);           // smaller: only the count resets
    EXPECT_EQ(f::LineBatch::count(), 0);
    EXPECT_EQ(f::LineBatch::capacity(), 3);
    kvtest::RecordingGl recording;
    f::LineBatch::flush(false, 1);
    EXPECT_EQ(recording.count("glDrawArrays"), 0u);
    EXPECT_EQ(f::ShaderTable::currentId(), 10);  // bound, then released
    EXPECT_EQ(f::ShaderTable::pipelineState(), f::ShaderTable::kReleased);
}

TEST_F(LineBatchTest, BatchedAndSingleLinesMatchTheirGolden) {
    f::LineBatch::reserve(64, 1);
    for (int i = 0; i < 12; ++i) {
        const float x = 10.0f + float(i) * 12;
        // Each line moves 12 pixels right and shifts from green to red: the last starts at x 142
        // with red 1 and green 0.
        f::LineBatch::addLine({x, 10, 0}, {x + 40, 80, 0}, {float(i) / 11.0f, 1 - float(i) / 11.0f, 0.4f, 1});
    }
    f::LineBatch::addLine({5, 90, 0}, {315, 90, 0}, {1, 1, 1, 1});
    f::LineBatch::flush(false, 1);
    // Scale 2: UI units at twice the pixels.
    f::LineBatch::reserve(8, 3);
    // At scale 2 these ends are halved, so the line runs from pixel (200, 100) to (310, 170).
    f::LineBatch::addLine({400, 200, 0}, {620, 340, 0}, {1, 0.8f, 0.1f, 1});
    f::LineBatch::flush(false, 2);

    f::setPerspectiveProjection(60, 320.0f / 180.0f, 1, 100);
    f::setViewLookAt({0, 3, 10}, {0, 0, 0}, {0, 1, 0});
    f::LineBatch::reserve(8, 1);
    for (int i = -2; i <= 2; ++i) f::LineBatch::addLine({float(i), 0, -2}, {float(i), 0, 2}, {0.5f, 0.5f, 1, 1});
    f::LineBatch::flush(true, 1);

    f::LineBatch::begin(2);
    f::LineBatch::drawLine({-3, 1, 0}, {-1, 2.5f, 0}, {1, 0.3f, 0.3f, 1}, nullptr);
    f::Matrix4 shift = f::Matrix4::identity();
    // Element 12 is the x translation of a column-major matrix, so the second line is the first
    // moved to x 1 to 3.
    shift.m[12] = 4;
    f::LineBatch::drawLine({-3, 1, 0}, {-1, 2.5f, 0}, {0.3f, 1, 0.3f, 1}, &shift);
    f::LineBatch::end();
    // Line edges may rasterise a little differently, hence a share of 0.003: on a 320 x 180
    // screen, up to 172 pixels may differ by more than 2.
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "engine/gfx/golden/lines.png", {2, 0.003}));
}

}  // namespace
