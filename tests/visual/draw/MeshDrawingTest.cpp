// The game's mesh-drawing routines as a player sees them: a resource model
// blended or opaque, a world sprite mirrored, a disposable mesh surviving a
// lost context, and everything on the dummy platform.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/MeshFactory.h"
#include "engine/gfx/ShaderDrawing.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelReader.h"
#include "foundation/models/ResourceObject.h"
#include "support/gfx/GfxTestFixture.h"
#include "tools/lib/ModelWriter.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/resources/ModelGraphics.h"

namespace {

using kvtest::HeadlessGl;

// MESH on the left of x = 0, FILL on the right, both flat at z = 0.
std::vector<uint8_t> meshDrawModelBytes(float left0, float left1, float right0, float right1) {
    // Each box has no depth, so its front and back faces coincide and every covered pixel is drawn
    // twice; the blend numbers in the first test count on that.
    kv::ModelWriter writer;
    writer.version(1);
    const float meshLo[3] = {left0, -0.5f, 0};
    const float meshHi[3] = {left1, 0.5f, 0};
    const float fillLo[3] = {right0, -0.5f, 0};
    const float fillHi[3] = {right1, 0.5f, 0};
    writer.mesh(kv::ModelReader::TAG_MESH, kv::ModelWriter::boxMesh(meshLo, meshHi));
    writer.mesh(kv::ModelReader::TAG_FILL, kv::ModelWriter::boxMesh(fillLo, fillHi));
    return writer.bytes();
}

// Fixture for the tests that really draw: it brings up graphics and model drawing once per test
// and holds one model, with state simple enough to work out pixel positions by hand.
class VisualMeshDrawingTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would go on with no working context.
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        kv::initModelGraphics();
        // With projection and view both identity, model coordinates are clip coordinates: x = 0.5
        // lands at (0.5 + 1) / 2 = 0.75 of the screen width.
        f::g_camera.projection = f::Matrix4::identity();
        f::g_camera.view = f::Matrix4::identity();
        // The coincident faces of a flat box must both reach the blend, so neither depth testing
        // nor culling may drop one.
        f::g_gfxState->setDepthTest(0, false);
        f::g_gfxState->setCullMode(0);
    }
    void TearDown() override {
        // The model goes first, while its context still exists: the object is a fixture member and
        // is destroyed only after TearDown. This also runs for tests that never loaded a model.
        object.releaseModel();
        kv::shutdownModelGraphics();
        f::GfxCache::clearAll();
        GfxTest::TearDown();
    }
    // Leaves the fixture's object ready to draw. A failed assertion here ends only this helper,
    // and the calling test carries on.
    void loadModel(const std::vector<uint8_t>& bytes) {
        object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "/draw/probe.res");
        object.uploadModel();
        ASSERT_NE(object.m_mesh->m_device, nullptr);
    }
    f::ImageBuffer cleared() {
        // Alpha is cleared to 0 too, so a test can tell an untouched pixel from a drawn one by its
        // alpha.
        f::gl().ClearColor(0, 0, 0, 0);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        return {};
    }
    kv::ResourceObject object;
};

TEST_F(VisualMeshDrawingTest, ResourceModelBlendsBothMeshesOrDrawsTheFillOpaque) {
    loadModel(meshDrawModelBytes(-0.8f, -0.2f, 0.2f, 0.8f));
    const f::Matrix4 identity = f::Matrix4::identity();
    const float half[4] = {1, 0, 0, 0.5f};
    f::gl().ClearColor(0, 0, 1, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    kv::drawResourceModel(object, nullptr, identity, identity, 0, 1, half);
    f::ImageBuffer image = readScreen();
    const int y = HeadlessGl::kHeight / 2;
    // The quarter points are x = -0.5 and 0.5 in clip space, inside MESH (-0.8 to -0.2) and FILL
    // (0.2 to 0.8), so one sample falls on each mesh.
    for (int x : {HeadlessGl::kWidth / 4, HeadlessGl::kWidth * 3 / 4}) {
        const auto p = gfxtest::pixel(image, x, y);
        // The flat box's two faces each blend half red over the blue.
        EXPECT_NEAR(p[0], 191.25f, 1) << x;
        // Blue goes 255, 127.5, 63.75 while red goes 0, 127.5, 191.25; the tolerance of 1 covers
        // rounding to whole bytes after each blend.
        EXPECT_NEAR(p[2], 63.75f, 1) << x;
    }
    // Opaque: the blend mode is dropped between MESH and FILL.
    const float opaque[4] = {0, 1, 0, 1};
    // Recording begins only now, so the blended draw above adds no calls to the indices searched
    // below.
    kvtest::RecordingGl recording;
    kv::drawResourceModel(object, nullptr, identity, identity, 0, 1, opaque);
    const int firstDraw = recording.indexOf("glDrawElements");
    // The search starts at the first draw, so a glDisable issued while setting up MESH is not
    // mistaken for the one between the meshes.
    const int blendOff = recording.indexOf("glDisable", static_cast<size_t>(firstDraw));
    ASSERT_GE(firstDraw, 0);
    ASSERT_GE(blendOff, 0);
    EXPECT_EQ(recording.calls()[static_cast<size_t>(blendOff)].args[0], GL_BLEND);
    // A second draw must follow the disable; otherwise blending could have been switched off
    // merely as cleanup after both meshes.
    EXPECT_GE(recording.indexOf("glDrawElements", static_cast<size_t>(blendOff)), 0);
    EXPECT_EQ(f::ShaderTable::pipelineState(), f::ShaderTable::kReleased);
}

TEST_F(VisualMeshDrawingTest, WorldSpriteMirrorsOnlyTheScreenX) {
    // A unit quad model (MESH only on the right half is enough: FILL empty).
    loadModel(meshDrawModelBytes(-0.5f, 0.5f, 0, 0));
    const float position[3] = {0.5f, 0.25f, 0};
    const float size[3] = {0.2f, 0.4f, 1};
    const float pivot[3] = {0, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    // Draws the sprite on a cleared screen and returns the mean x, mean y and number of the pixels
    // with full red. The means locate the sprite without depending on its exact outline.
    auto drawnAt = [&](uint32_t options) {
        cleared();
        kv::drawWorldSprite(object, nullptr, position, size, pivot, 0, 0, white, 0.3f, options);
        const f::ImageBuffer image = readScreen();
        int sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (gfxtest::pixel(image, x, y)[0] == 255) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
        // With no matching pixel the divisor becomes 1, giving zeros rather than a division by
        // zero; the count is still 0, which the assertion on plain[2] catches.
        return std::array<float, 3>{float(sumX) / float(count ? count : 1), float(sumY) / float(count ? count : 1),
                                    float(count)};
    };
    const auto plain = drawnAt(0);
    const auto mirrored = drawnAt(0x100);
    ASSERT_GT(plain[2], 100);
    EXPECT_NEAR(plain[0], HeadlessGl::kWidth * 0.75f, 2);  // x 0.5 in clip space
    EXPECT_NEAR(mirrored[0], HeadlessGl::kWidth * 0.25f, 2);
    EXPECT_NEAR(mirrored[1], plain[1], 1);
    EXPECT_EQ(mirrored[2], plain[2]);  // same shape, still turned
    // The turn by the angle: the world matrix's first column is (cos, sin).
    f::Matrix4 local, mvp;
    // The mirror bit must not show in this column: it stays 0.2 * cos 0.3, about 0.191, and 0.2 *
    // sin 0.3, about 0.059, both positive.
    kv::worldSpriteMatrices(position, size, pivot, 0.3f, 0x100, local, mvp);
    EXPECT_NEAR(local.m[0], 0.2f * std::cos(0.3f), 1e-6f);
    EXPECT_NEAR(local.m[1], 0.2f * std::sin(0.3f), 1e-6f);
    kv::worldSpriteMatrices(position, size, pivot, 0.3f, 0x101, local, mvp);
    EXPECT_NEAR(local.m[1], 0.0f, 1e-6f);  // bit 0: no turn in the world
}

TEST_F(VisualMeshDrawingTest, DisposableMeshRedrawsTheSamePixelsAfterAContextLoss) {
    f::Mesh* sphere = f::createSphereMesh(2, false, 0.8f);
    ASSERT_NE(sphere, nullptr);
    kv::DisposableMesh<kv::VertexPNTC> wrapper(sphere);
    // The registry is given the address of a local, so the wrapper has to be unregistered before
    // the test returns.
    f::registerDisposable(&wrapper);
    const float colour[4] = {1, 1, 0, 1};
    auto draw = [&] {
        cleared();
        kv::bindShaderWithColor(0, colour);
        f::Matrix4 aspect = f::Matrix4::identity();
        // Scaling x by height over width keeps the sphere round on a screen that is not square.
        aspect.m[0] = float(HeadlessGl::kHeight) / float(HeadlessGl::kWidth);
        kv::drawMeshTextured(sphere, nullptr, kv::computeModelViewProjection(aspect));
        kv::unbindShader(0);
        return readScreen();
    };
    const f::ImageBuffer before = draw();
    EXPECT_EQ(gfxtest::pixel(before, HeadlessGl::kWidth / 2, HeadlessGl::kHeight / 2)[1], 255);
    // All items are released before the first is restored, as in a real context loss, where
    // everything goes at once.
    for (f::GfxCacheDisposableItem* item : f::disposableItems()) item->releaseGpu();
    // Proves that the release took effect; otherwise the equal pixels below could come from the
    // old buffers.
    EXPECT_FALSE(sphere->buffer.hardware->isValid());
    for (f::GfxCacheDisposableItem* item : f::disposableItems()) EXPECT_GT(item->restoreGpu(), 0);
    EXPECT_EQ(draw().pixels, before.pixels);
    f::unregisterDisposable(&wrapper);
    delete sphere;
}

TEST_F(VisualMeshDrawingTest, SharedMeshesLiveFromCreationToTeardown) {
    kv::createSharedVisualMeshes();
    const kv::SharedVisualMeshes& shared = kv::sharedVisualMeshes();
    ASSERT_NE(shared.indexTriangle, nullptr);
    ASSERT_NE(shared.positionColour, nullptr);
    EXPECT_EQ(shared.indexTriangle->buffer.indexCount, 3);
    EXPECT_EQ(shared.positionColour->buffer.vertexSize(), 16u);
    EXPECT_FALSE(shared.targetsFlipped);
    kv::createSharedVisualMeshes();  // again: the first pair is not leaked
    // One destroy is enough after two creates: the calls are not counted, and both pointers must
    // be null afterwards.
    kv::destroySharedVisualMeshes();
    EXPECT_EQ(kv::sharedVisualMeshes().indexTriangle, nullptr);
    EXPECT_EQ(kv::sharedVisualMeshes().positionColour, nullptr);
}

TEST_F(VisualMeshDrawingTest, NullMeshesDrawNothing) {
    kvtest::RecordingGl recording;
    kv::drawMeshTextured(nullptr, nullptr, f::Matrix4::identity());
    kv::drawCachedMeshLit(nullptr, nullptr, f::Matrix4::identity(), f::Matrix4::identity());
    // Only draw calls are counted, so this does not say whether a null mesh leaves other GL state
    // untouched.
    EXPECT_EQ(recording.count("glDrawElements"), 0u);
}

TEST_F(VisualMeshDrawingTest, MeshWithMatrixSetsTheMatrixAndDrawsEveryIndex) {
    loadModel(meshDrawModelBytes(-1, 0, 0, 1));
    // The shader is selected before the recorder exists, so any uniforms this sends stay out of
    // the matrix count below.
    f::ShaderTable::use(0);
    f::Matrix4 matrix = f::Matrix4::identity();
    matrix.m[12] = 0.25f;
    kvtest::RecordingGl recording;
    kv::drawMeshWithMatrix(kv::engineMeshOf(object.m_mesh.get()), matrix);
    // The null mesh shares the recording with the real one: totals of one draw and one matrix
    // upload show that it caused neither.
    kv::drawMeshWithMatrix(nullptr, matrix);
    const std::vector<kvtest::GlCall> draws = recording.named("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    // Argument 1 of glDrawElements is the index count: 6 faces of 2 triangles with 3 indices each
    // make 36, even for a flat box.
    EXPECT_EQ(draws[0].args[1], 36.0);
    EXPECT_EQ(recording.count("glUniformMatrix4fv"), 1u);
}

// Kept apart from the drawing fixture, whose SetUp would already have started graphics with mode
// 0; the test therefore does its own model graphics setup and shutdown.
class VisualMeshDrawingDummyTest : public kvtest::GfxTest {};

TEST_F(VisualMeshDrawingDummyTest, EveryRoutineRunsWithoutGl) {
    startGraphics(2, true);
    kv::initModelGraphics();
    const std::vector<uint8_t> bytes = meshDrawModelBytes(-1, 0, 0, 1);
    // Created after the startup calls, so the check for an empty recording covers loading, drawing
    // and releasing but not initialisation.
    kvtest::RecordingGl recording;
    {
        // The inner block ends the object's and the wrapper's lives before the model graphics are
        // shut down.
        kv::ResourceObject object;
        object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "/dummy/draw.res");
        object.uploadModel();
        const f::Matrix4 identity = f::Matrix4::identity();
        const float colour[4] = {1, 1, 1, 0.5f};
        const float p[3] = {0, 0, 0};
        const float s[3] = {1, 1, 1};
        for (int32_t slot : {0, 6, 8, 56})
            kv::drawResourceModel(object, nullptr, identity, identity, slot, 1, colour);
        kv::drawWorldSprite(object, nullptr, p, s, p, 13, 1, colour, 1.0f, 0x101);
        kv::drawMeshLit(kv::engineMeshOf(object.m_mesh.get()), nullptr, identity, identity, colour);
        kv::drawCachedMeshLit(kv::engineMeshOf(object.m_fillMesh.get()), nullptr, identity, identity);
        kv::DisposableMesh<kv::VertexPNTC> wrapper(kv::engineMeshOf(object.m_mesh.get()));
        wrapper.releaseGpu();
        wrapper.restoreGpu();
        kv::createSharedVisualMeshes();
        // The shared meshes exist as objects even where no GL call is made, so callers need no
        // special case for this platform.
        EXPECT_NE(kv::sharedVisualMeshes().indexTriangle, nullptr);
        kv::destroySharedVisualMeshes();
        object.releaseModel();
    }
    EXPECT_TRUE(recording.empty());
    kv::shutdownModelGraphics();
    f::GfxCache::clearAll();
}

}  // namespace

#include "engine/gfx/Texture.h"
#include "visual/draw/SoftBodySphere.h"

namespace {

// Multiplies the inverse back onto the matrix instead of comparing elements. The off-diagonal 1
// matters: with a purely diagonal matrix, a transposed inverse would pass as well.
TEST(VisualSoftSphereMath, InverseOfTheUpperThreeByThree) {
    f::Matrix4 m = f::Matrix4::identity();
    m.m[0] = 2;
    m.m[1] = 1;   // column 0 = (2, 1, 0)
    m.m[5] = 3;   // column 1 = (0, 3, 0)
    m.m[10] = 4;  // column 2 = (0, 0, 4)
    m.m[12] = 9;  // translation ignored
    const f::Matrix4 product = kv::inverseUpper3x3(m) * m;
    // Elements are stored by column, hence c * 4 + r. The fourth column is left out because the
    // translation of 9 does not cancel.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(product.m[c * 4 + r], r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
    f::Matrix4 singular = f::Matrix4::identity();
    // A zero first column makes the determinant 0; the element checked next must then be the
    // identity's 1, not an infinity or NaN.
    singular.m[0] = 0;
    EXPECT_EQ(kv::inverseUpper3x3(singular).m[0], 1.0f);
}

TEST_F(VisualMeshDrawingTest, SoftBodySphereDrawsTexturedAndSurvivesAContextLoss) {
    f::Texture texture;
    texture.createSolid(0xFF2080E0u);  // r e0, g 80, b 20 in memory order
    // The sphere's state is static and draw takes no texture, so the texture given here has to
    // outlive the sphere until destroy.
    kv::SoftBodySphere::create(&texture, &texture, 0.5f);
    EXPECT_FLOAT_EQ(kv::SoftBodySphere::radius(), 0.6f);
    // Creating the sphere registers it as a disposable by itself, which is what lets the release
    // and restore loops below reach it.
    ASSERT_EQ(f::disposableItems().size(), 1u);
    const float position[3] = {0, 0, 0};
    f::Matrix4 squash = f::Matrix4::identity();
    squash.m[0] = float(HeadlessGl::kHeight) / float(HeadlessGl::kWidth);
    auto draw = [&] {
        cleared();
        kv::SoftBodySphere::draw(position, squash);
        return readScreen();
    };
    const f::ImageBuffer before = draw();
    const auto centre = gfxtest::pixel(before, HeadlessGl::kWidth / 2, HeadlessGl::kHeight / 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0);
    EXPECT_EQ(gfxtest::pixel(before, 2, 2)[3], 0);  // outside the sphere
    for (f::GfxCacheDisposableItem* item : f::disposableItems()) item->releaseGpu();
    for (f::GfxCacheDisposableItem* item : f::disposableItems()) item->restoreGpu();
    EXPECT_EQ(draw().pixels, before.pixels);
    // A body away from the camera turns the sphere towards it: still drawn.
    const float away[3] = {0.3f, -0.2f, -3};
    cleared();
    kv::SoftBodySphere::draw(away, squash);
    const auto turned = gfxtest::pixel(readScreen(), HeadlessGl::kWidth / 2, HeadlessGl::kHeight / 2);
    EXPECT_GT(turned[0] + turned[1] + turned[2], 0);
    // Static state would otherwise carry over into later tests; destroy must clear both the
    // registration and the mesh pointer.
    kv::SoftBodySphere::destroy();
    EXPECT_TRUE(f::disposableItems().empty());
    EXPECT_EQ(kv::SoftBodySphere::mesh(), nullptr);
}

}  // namespace
