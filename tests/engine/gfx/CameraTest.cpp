// Camera matrices, the frustum and the conversions between screen and world.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxState.h"

namespace {

constexpr float kGfxCameraTolerance = 1e-3f;

// The text in what names the failing check. A tolerance of 0 demands exact equality, which the
// tests use for outputs that must stay untouched.
void gfxExpectVectorNear(const f::Vector3& v, float x, float y, float z, float tolerance, const char* what) {
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

TEST(GfxCameraMatrixTest, ProjectionsLookAtAndTransforms) {
    // With 90 degrees and aspect 1 both scales are 1 / tan(45) = 1. Depth uses -(far + near) /
    // (far - near) = -101 / 99 and -2 * far * near / (far - near) = -200 / 99. Element 11 of -1
    // makes clip w the distance in front of the camera.
    f::setPerspectiveProjection(90, 1, 1, 100);
    const float* p = f::g_camera.projection.m;
    EXPECT_NEAR(p[0], 1, kGfxCameraTolerance);
    EXPECT_NEAR(p[5], 1, kGfxCameraTolerance);
    EXPECT_NEAR(p[10], -101.0f / 99.0f, kGfxCameraTolerance);
    EXPECT_EQ(p[11], -1);
    EXPECT_NEAR(p[14], -200.0f / 99.0f, kGfxCameraTolerance);
    EXPECT_EQ(p[15], 0);

    // Bottom is 960 and top 0, so y grows downwards as on a screen, and (0, 0) lands in the top
    // left corner at (-1, 1).
    const f::Matrix4 ortho = f::orthographicMatrix(0, 640, 960, 0, -100, 100);
    const f::Vector4 topLeft = f::transformPoint(ortho, {0, 0, 0, 1});
    const f::Vector4 bottomRight = f::transformPoint(ortho, {640, 960, 0, 1});
    EXPECT_NEAR(topLeft.x, -1, kGfxCameraTolerance);
    EXPECT_NEAR(topLeft.y, 1, kGfxCameraTolerance);
    EXPECT_NEAR(bottomRight.x, 1, kGfxCameraTolerance);
    EXPECT_NEAR(bottomRight.y, -1, kGfxCameraTolerance);

    // Eye on the target: a zero forward vector, nothing divided by zero.
    const f::Matrix4 degenerate = f::lookAtMatrix({1, 2, 3}, {1, 2, 3}, {0, 1, 0});
    for (float value : degenerate.m) EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(degenerate.m[2], 0);
    EXPECT_EQ(degenerate.m[15], 1);

    // Looking down -z from (0, 0, 5): the target lands 5 in front.
    const f::Matrix4 view = f::lookAtMatrix({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    const f::Vector4 target = f::transformPoint(view, {0, 0, 0, 1});
    EXPECT_NEAR(target.z, -5, kGfxCameraTolerance);

    // Takes the rotation as x, y, z, w, then the scale, then the translation, which ends up in
    // elements 12 to 14.
    const f::Matrix4 moved = f::composeTransform({0, 0, 0, 1}, {1, 1, 1}, {1, 2, 3});
    f::Matrix4 expected = f::Matrix4::identity();
    expected.m[12] = 1, expected.m[13] = 2, expected.m[14] = 3;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(moved.m[i], expected.m[i]) << i;
    // Not normalised: element 15 is the quaternion's squared length.
    EXPECT_FLOAT_EQ(f::composeTransform({0, 0, 0, 2}, {1, 1, 1}, {}).m[15], 4);
    const f::Matrix4 scaled = f::composeTransform({0, 0, 0, 1}, {2, 3, 4}, {});
    EXPECT_FLOAT_EQ(scaled.m[0], 2);
    EXPECT_FLOAT_EQ(scaled.m[5], 3);
    EXPECT_FLOAT_EQ(scaled.m[10], 4);

    f::Matrix4 basis;
    // A marker in the translation, to show that only the axes are written.
    basis.m[12] = 7;
    f::matrixFromDirection(basis, {0, 0, 1});
    EXPECT_FLOAT_EQ(basis.m[0], 1);   // a = (1, 0, 0)
    EXPECT_FLOAT_EQ(basis.m[5], 1);   // b = (0, 1, 0)
    EXPECT_FLOAT_EQ(basis.m[10], 1);  // c = the direction
    EXPECT_EQ(basis.m[12], 7);        // left as it was

    f::TransformKey key;
    // A turn of 60 degrees about z, which sets bit 0 of the flags.
    key.setRotation({0, 0, 0.5f, 0.8660254f});
    EXPECT_EQ(key.flags & 1, 1);
    key.flags |= 2;
    // The identity rotation clears bit 0 again and leaves the other bits alone: 3 becomes 2.
    key.setRotation({0, 0, 0, 1});
    EXPECT_EQ(key.flags, 2);
}

class GfxPickingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera and the screen metrics are globals, so both are saved here and put back in
        // TearDown, even after a failed test.
        saved = f::g_screenMetrics;
        savedCamera = f::g_camera;
        f::setScreenSize(1000, 500, 1);
        f::g_screenMetrics.fovDegrees = 45;
        f::g_screenMetrics.nearDistance = 1;
        f::g_screenMetrics.farDistance = 100;
        // Has to agree with the projection set below. screenToWorldAtZ is given only a view and
        // works from the global metrics, while screenToWorldRay takes the projection, so both must
        // describe the same camera.
        f::g_screenMetrics.minusTanHalfFov = -std::tan(22.5f * 3.14159265f / 180);
        f::setPerspectiveProjection(45, 2, 1, 100);
        // The eye looks down at 45 degrees: forward is (0, -0.7071, -0.7071).
        f::setViewLookAt(eye, {0, 0, 0}, {0, 1, 0});
    }
    void TearDown() override {
        f::g_screenMetrics = saved;
        f::g_camera = savedCamera;
    }
    const f::Vector3 eye{0, 10, 10};
    f::ScreenMetrics saved;
    f::Camera savedCamera;
};

TEST_F(GfxPickingTest, ScreenPointsAtAGivenWorldZ) {
    struct Case {
        float sx, sy, z;
        f::Vector3 expected;
    };
    // The z given is a world z, not a depth. The centre ray falls as fast as it advances, so at z
    // 2 it is at y 2. For the top left pixel the direction is (-0.8284, -0.4142, -1), and ten
    // times that from the eye gives (-8.28, 5.86, 0).
    const Case cases[] = {
        {500, 250, 0, {0, 0, 0}},
        {500, 250, 2, {0, 2, 2}},
        {0, 0, 0, {-8.28f, 5.86f, 0}},
        {1000, 500, 0, {20, -14.14f, 0}},
    };
    for (const Case& c : cases) {
        const f::Vector3 world = f::screenToWorldAtZ(f::g_camera.view, {c.sx, c.sy, c.z});
        gfxExpectVectorNear(world, c.expected.x, c.expected.y, c.expected.z, 0.01f, "at z");
    }
}

TEST_F(GfxPickingTest, RayThroughAScreenPointAndBack) {
    f::Vector3 origin, direction;
    ASSERT_TRUE(f::screenToWorldRay(f::g_camera.projection, f::g_camera.view, origin, direction, 500, 250, 1000, 500, 1));
    gfxExpectVectorNear(direction, 0, -0.7071f, -0.7071f, 1e-3f, "direction");
    // The origin lies on the near plane, not at the eye: 10 - 0.7071 = 9.2929.
    gfxExpectVectorNear(origin, 0, 9.2929f, 9.2929f, 1e-3f, "origin");

    float sx = -1, sy = -1;
    f::projectToScreen({0, 0, 0}, 1000, 500, sx, sy);
    EXPECT_NEAR(sx, 500, 0.01f);
    EXPECT_NEAR(sy, 250, 0.01f);
    // A world point picked at z 0 projects back onto its pixel.
    const f::Vector3 picked = f::screenToWorldAtZ(f::g_camera.view, {200, 100, 0});
    f::projectToScreen(picked, 1000, 500, sx, sy);
    EXPECT_NEAR(sx, 200, 0.05f);
    EXPECT_NEAR(sy, 100, 0.05f);
    // The camera's own position has clip w 0.
    f::projectToScreen(eye, 1000, 500, sx, sy);
    // The earlier result 200, 100 is still in sx and sy, so the zeros prove that they were written
    // rather than skipped.
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
}

TEST_F(GfxPickingTest, NoRayFromASingularViewOrAnEmptyScreen) {
    const f::Vector3 untouched{7, 7, 7};
    struct Case {
        f::Matrix4 projection, view;
        float width, height;
        const char* what;
    };
    // Each case spoils one input: a zero matrix has no inverse, and a zero width or height cannot
    // be divided by.
    const Case cases[] = {
        {f::g_camera.projection, f::Matrix4{}, 1000, 500, "zero view"},
        {f::g_camera.projection, f::g_camera.view, 0, 500, "zero width"},
        {f::g_camera.projection, f::g_camera.view, 1000, 0, "zero height"},
        {f::Matrix4{}, f::g_camera.view, 1000, 500, "zero projection"},
    };
    for (const Case& c : cases) {
        f::Vector3 origin = untouched, direction = untouched;
        // Failure is reported by the return value alone; origin and direction must keep the sevens
        // they came with.
        EXPECT_FALSE(f::screenToWorldRay(c.projection, c.view, origin, direction, 10, 10, c.width, c.height, 1))
            << c.what;
        gfxExpectVectorNear(origin, 7, 7, 7, 0, c.what);
        gfxExpectVectorNear(direction, 7, 7, 7, 0, c.what);
    }
    // At z with a singular view or no screen size: the origin, never NaN.
    const f::Vector3 none = f::screenToWorldAtZ(f::Matrix4{}, {10, 10, 0});
    // NaN would fail here too, since no comparison with NaN is true.
    gfxExpectVectorNear(none, 0, 0, 0, 0, "singular at z");
    // Changes the global metrics; TearDown restores them.
    f::g_screenMetrics.pixelWidthF = 0;
    gfxExpectVectorNear(f::screenToWorldAtZ(f::g_camera.view, {10, 10, 0}), 0, 0, 0, 0, "no screen at z");
}

TEST(GfxFrustumTest, ExtentsCornersAndInwardPlanes) {
    f::Frustum frustum;
    frustum.setPerspective(45, 2, 1, 50);
    // tan(22.5) * near 1 = 0.4142; the width is that times the aspect 2, and the far extent is the
    // same tangent times 50.
    EXPECT_NEAR(frustum.nearHalfHeight, 0.4142f, 1e-4f);
    EXPECT_NEAR(frustum.nearHalfWidth, 0.8284f, 1e-4f);
    EXPECT_NEAR(frustum.farHalfHeight, 50 * 0.41421f, 1e-3f);
    const f::Vector3 eye{0, 10, 10};
    // Places the corners and planes from the extents, so setPerspective has to come first.
    frustum.update(eye, {0, 0, 0}, {0, 1, 0});
    // The near top-left corner: 1 along the view from the eye, up and left.
    const f::Vector3 nearCentre{0, 10 - 0.70711f, 10 - 0.70711f};
    const f::Vector3& corner = frustum.corners[f::Frustum::kNearTopLeft];
    EXPECT_NEAR(corner.x, nearCentre.x - 0.8284f, 1e-3f);
    EXPECT_GT(corner.y, nearCentre.y);
    // The centre of the frustum is inside every plane; points behind the
    // eye, beyond the far plane or off to a side are not.
    const f::Vector3 centre{0, 10 - 25.5f * 0.70711f, 10 - 25.5f * 0.70711f};
    // Normals point inwards and have length 1, so a positive distance means inside. The centre
    // lies at depth 25.5, halfway between 1 and 50.
    for (const f::Plane& plane : frustum.planes) {
        EXPECT_NEAR(plane.normal.x * plane.normal.x + plane.normal.y * plane.normal.y + plane.normal.z * plane.normal.z,
                    1, 1e-4f);
        EXPECT_GT(plane.distance(centre), 0);
    }
    EXPECT_TRUE(frustum.contains(centre));
    // The origin is at depth 14.14. The points after it are at depth -1.41, behind the eye, and at
    // 70.7, past the far plane at 50. The last is 30 to the side, where the half width is only
    // 14.14 * 0.8284 = 11.7.
    EXPECT_TRUE(frustum.contains({0, 0, 0}));
    EXPECT_FALSE(frustum.contains({0, 11, 11}));
    EXPECT_FALSE(frustum.contains({0, -40, -40}));
    EXPECT_FALSE(frustum.contains({30, 0, 0}));
}

}  // namespace
