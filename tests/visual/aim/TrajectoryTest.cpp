/*
 * Checks a fixed-point arctangent against exact values and std::atan2, then runs a shot simulation
 * through a small Box2D world. The fixture builds the world and owns the game objects that its
 * fixtures point at. Each shot passes that world inside a kv::TrajectoryScene and writes into one
 * row of a preallocated kv::TrajectoryPath. The tests then read back the flags, the points, the
 * landing data and the returned number of ray casts.
 */
#include "visual/aim/Trajectory.h"

#include "battle/objects/GameObject.h"
#include "support/physics/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Angles are radians scaled by 65536, so 102942 stands for about 1.5708, a quarter turn.
TEST(FixedAtan2Approx, AxesDiagonalsAndEverywhereElse)
{
    struct Case {
        int32_t x, y, angle;
    };
    // Exact on the diagonals; on the axes the +4 shows in the last bits.
    const Case exact[] = {{65536, 0, 0}, {0, 65536, 102942}, {-65536, 0, 205886}, {0, -65536, -102942},
                          {65536, 65536, 51471}, {-65536, 65536, 154415}, {65536, -65536, -51471}};
    for (const Case& c : exact) {
        EXPECT_EQ(kv::fixedAtan2Approx(c.x, c.y), c.angle) << c.x << "," << c.y;
    }
    // Steps of 7 from -179 pass through -4 and 3 and end at 178. They miss 0 and 180, where y
    // would be zero and the sign-flip check below could not hold.
    for (int deg = -179; deg < 180; deg += 7) {
        const double a = deg * M_PI / 180.0;
        const int32_t x = static_cast<int32_t>(std::cos(a) * 300000.0);
        const int32_t y = static_cast<int32_t>(std::sin(a) * 300000.0);
        // The reference uses the truncated x and y rather than deg, so integer rounding of the
        // inputs does not eat into the 0.011 radian tolerance.
        EXPECT_NEAR(kv::fixedAtan2Approx(x, y) / 65536.0, std::atan2(y, x), 0.011) << deg;
        EXPECT_EQ(kv::fixedAtan2Approx(x, -y), -kv::fixedAtan2Approx(x, y)) << deg;
    }
    // Vectors near the int32 limits: the divisor no longer wraps.
    EXPECT_NEAR(kv::fixedAtan2Approx(INT32_MAX, INT32_MAX - 5) / 65536.0, M_PI / 4, 0.011);
    // -INT32_MAX is used because the magnitude of INT32_MIN does not fit in int32.
    EXPECT_NEAR(kv::fixedAtan2Approx(-INT32_MAX, INT32_MAX) / 65536.0, 3 * M_PI / 4, 0.011);
}

// Straight (gravity-free) shots along lanes of a small scene, and a falling
// one onto the ground and onto an enemy's top.
class TrajectoryScene : public ::testing::Test {
protected:
    // Targets sit in lanes 10 apart in y with half height 3, so a level shot meets only its own
    // lane. The box at x 5 with half width 0.5 has its near face at 4.5, the end point the table
    // expects.
    void SetUp() override
    {
        using physics_test::fx;
        world = physics_test::makeWorld();
        ground = addObject(0, -5, 30, 1, nullptr);
        addObject(5, 20, 0.5, 3, team(1));
        addObject(5, 30, 0.5, 3, team(0));
        addObject(5, 40, 0.5, 3, team(-5));
        addObject(5, 50, 0.5, 3, team(-3));
        // The next three boxes must not stop a shot: one is a sensor, one has only category 8, and
        // one has a mask lacking bit 0. The shot ends at the fourth box, at 7 - 0.5 = 6.5.
        addObject(3, 60, 0.2, 3, team(1))->SetSensor(true);
        addObject(3.6, 60, 0.2, 3, team(1), 0x0008);
        addObject(4.2, 60, 0.2, 3, team(1), 0x0001, 0xFFFE);
        addObject(7, 60, 0.5, 3, nullptr);
        addObject(3, -1, 2, 0.5, team(1));
        // The side walls have their inner faces at 18.5 and -18.5, beyond the 15.5 zone limit, so
        // a shot that ignores the limit still has something to hit.
        addObject(19, 80, 0.5, 3, nullptr, 0x0003);
        addObject(-19, 90, 0.5, 3, nullptr, 0x0003);
    }

    // The vector holds pointers, so its growth moves the unique_ptrs but not the objects, and
    // addresses already stored in fixtures stay valid.
    kv::GameObject* team(int side)
    {
        objects.push_back(std::make_unique<kv::GameObject>());
        objects.back()->side = static_cast<int8_t>(side);
        return objects.back().get();
    }

    // hx and hy are half extents. The object goes into userData, and null makes a bare obstacle
    // with no game object behind it.
    b2Fixture* addObject(double x, double y, double hx, double hy, kv::GameObject* object, uint16_t category = 1,
                         uint16_t mask = 0xFFFF)
    {
        b2Body* body = physics_test::makeStatic(*world, physics_test::vec(x, y));
        b2PolygonShape shape;
        shape.SetAsBox(physics_test::fx(hx), physics_test::fx(hy));
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.userData = object;
        fd.filter.categoryBits = category;
        fd.filter.maskBits = mask;
        // CreateFixture clones the shape, so the local polygon may go out of scope.
        return body->CreateFixture(&fd);
    }

    std::unique_ptr<b2World> world;
    std::vector<std::unique_ptr<kv::GameObject>> objects;
    b2Fixture* ground = nullptr;
};

TEST_F(TrajectoryScene, FlagsEndsAndNormalsOfOneTable)
{
    struct Case {
        const char* name;
        int local;
        float sx, sy, vx, vy;
        bool keepGoing;
        float gravity;
        // Fixed point, unlike the float fields: -0xF8000 / 65536 = -15.5.
        int32_t left;
        // Compared as a whole, so an extra bit fails too. An enemy hit from the side gives 0x05,
        // and landing on its top adds 0x08 for 0x0D.
        uint32_t flags;
        float endX, endY;        // last point (NaN: not checked)
        float landX, landNormal; // landing point x and normal x (NaN: not checked)
    };
    const float n = NAN;
    const Case cases[] = {
        {"ground", 0, -10, 0, 2, 0, false, 1, -0xF8000, 0x03, n, -4, n, n},
        {"enemy", 0, 0, 20, 10, 0, false, 0, -0xF8000, 0x05, 4.5f, 20, 4.5f, -1},
        {"enemy stomped", 0, 0, 2, 9, -3, false, 1, -0xF8000, 0x0D, n, -0.5f, n, n},
        {"own", 0, 0, 30, 10, 0, false, 0, -0xF8000, 0x41, 4.5f, 30, 4.5f, -1},
        {"own of player 1", 1, 0, 20, 10, 0, false, 0, -0xF8000, 0x41, 4.5f, 20, n, n},
        {"neutral", 0, 0, 40, 10, 0, false, 0, -0xF8000, 0x11, 4.5f, 40, n, n},
        {"other negative team", 0, 0, 50, 10, 0, false, 0, -0xF8000, 0x01, 4.5f, 50, n, n},
        {"sensor, category 8, mask without 1", 0, 0, 60, 10, 0, false, 0, -0xF8000, 0x03, 6.5f, 60, n, n},
        {"leaves the zone", 0, 14, 80, 10, 0, false, 0, -0xF8000, 0x21, 15.5f, 80, 15.5f, -1},
        {"goes on past the zone", 0, 14, 80, 10, 0, true, 0, -0xF8000, 0x21, 18.5f, 80, 15.5f, -1},
        {"player 2 never crosses", 2, 14, 80, 10, 0, false, 0, -0xF8000, 0x03, 18.5f, 80, 18.5f, -1},
        {"player 3 never crosses", 3, 14, 80, 10, 0, true, 0, -0xF8000, 0x03, 18.5f, 80, n, n},
        {"side 1 leaves the zone", 1, -14, 90, -10, 0, false, 0, -0xF8000, 0x21, -15.5f, 90, -15.5f, 1},
        {"side 1 against its own line", 1, -8, 90, -10, 0, false, 0, -10 * 65536, 0x21, -10, 90, -10, 1},
    };
    kv::TrajectoryPath path;
    path.allocate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the simulation's input struct, not the fixture of the same name. A fresh one per
        // case keeps limits from carrying over.
        kv::TrajectoryScene scene;
        scene.world = world.get();
        scene.localPlayer = c.local;
        scene.leftLimit = c.left;
        const float start[2] = {c.sx, c.sy};
        const float velocity[2] = {c.vx, c.vy};
        kv::simulateTrajectory(path, scene, start, start, velocity, c.keepGoing, 0, 0.0f, c.gravity, 3.0f);
        const kv::TrajectoryRow& row = path.rows[0];
        EXPECT_EQ(path.flags, c.flags);
        // The fatal checks guard the indexing that follows; a failure ends the whole test,
        // including later cases.
        ASSERT_GT(row.pointCount(), 1);
        const float* end = row.point(row.pointCount() - 1);
        if (!std::isnan(c.endX)) {
            EXPECT_NEAR(end[0], c.endX, 0.01f);
        }
        if (!std::isnan(c.endY)) {
            EXPECT_NEAR(end[1], c.endY, 0.01f);
        }
        ASSERT_GE(row.landingIndex, 0);
        // landNormal is NaN only in rows where landX is too, so this one guard also keeps NaN out
        // of the integer cast.
        if (!std::isnan(c.landX)) {
            EXPECT_NEAR(row.point(row.landingIndex)[0], c.landX, 0.01f);
            EXPECT_NEAR(row.landingNormal[0], static_cast<int32_t>(c.landNormal * 65536), 8);
            EXPECT_NEAR(row.landingNormal[1], 0, 8);
        }
        // With no damping, and gravity acting only on y, the horizontal speed at landing equals
        // the launch speed.
        EXPECT_EQ(row.landingVelocity[0], static_cast<int32_t>(c.vx * 65536));
        // A shot ended by a bare obstacle or by the zone limit has no object to report.
        const bool withObject = (c.flags & kv::TrajectoryPath::HIT_BARE) == 0 && (c.flags & 0x20) == 0;
        EXPECT_EQ(row.hitObject != nullptr, withObject);
    }
    // A step that straddles the axis meets the line where it crosses it,
    // in x and in y (the absolute-x form would stretch y past the step).
    kv::TrajectoryScene scene;
    scene.world = world.get();
    scene.rightLimit = 6554;  // 0.1
    const float start[2] = {-0.5f, 90.0f};
    const float velocity[2] = {10.0f, 3.0f};
    kv::simulateTrajectory(path, scene, start, start, velocity, false, 0, 0.0f, 0.0f, 3.0f);
    EXPECT_EQ(path.flags, 0x21u);
    const kv::TrajectoryRow& row = path.rows[0];
    ASSERT_EQ(row.landingIndex, 0);
    EXPECT_NEAR(row.point(0)[0], 0.1f, 1e-3f);
    // From -0.5 to 0.1 is 0.6 in x, and the slope is 3 / 10, so y rises by 0.18.
    EXPECT_NEAR(row.point(0)[1], 90.0f + 0.6f * 0.3f, 1e-3f);
}

TEST_F(TrajectoryScene, AnchorLeadsTheRowAndTheCastsAreSparse)
{
    kv::TrajectoryScene scene;
    scene.world = world.get();
    kv::TrajectoryPath path;
    path.allocate();
    const float anchor[2] = {-2.0f, 100.0f};
    const float start[2] = {0.0f, 100.0f};
    // A slow launch never moves sqrt(0.1) between casts: no ray at all.
    const float slow[2] = {0.3f, 0.0f};
    // At 0.3 per second for one second the shot covers 0.3, short of sqrt(0.1), about 0.316. The
    // row then holds just the anchor.
    EXPECT_EQ(kv::simulateTrajectory(path, scene, anchor, start, slow, false, 0, 0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(path.rows[0].pointCount(), 1);
    EXPECT_EQ(path.rows[0].landingIndex, -1);
    // A fast free flight of 3 s: every second step casts, at most 45 rays
    // (the first step has not moved yet). The anchor leads the row.
    const float fast[2] = {4.0f, 12.0f};
    // 3 s at 30 steps a second is 90 steps, so 45 casting steps less the first leave 44. The row
    // has 45 points: the anchor plus one per cast.
    EXPECT_EQ(kv::simulateTrajectory(path, scene, anchor, start, fast, false, 1, 0.0f, 0.0f, 3.0f), 44);
    EXPECT_EQ(path.rows[1].pointCount(), 45);
    EXPECT_EQ(path.rows[1].point(0)[0], -2.0f);
    // The first point after the anchor is two steps from the start: 4 * 2 / 30.
    EXPECT_NEAR(path.rows[1].point(1)[0], 8.0f / 30.0f, 0.01f);
    EXPECT_EQ(path.rows[1].landingIndex, -1);
    // Damping slows the flight: the last step is shorter than the first.
    EXPECT_LT(kv::simulateTrajectory(path, scene, anchor, start, fast, false, 1, 0.5f, 0.0f, 3.0f), 44);
    // Points are flat x, y pairs. The first length runs from point 1 to point 2, because the
    // stretch from the anchor depends on where the anchor was put.
    const float* p = &path.rows[1].points[0];
    const size_t last = path.rows[1].points.size() - 2;
    EXPECT_LT(std::hypot(p[last] - p[last - 2], p[last + 1] - p[last - 1]), std::hypot(p[4] - p[2], p[5] - p[3]));
    // Zero velocity leaves the row as it was.
    const std::vector<float> before = path.rows[1].points;
    const float still[2] = {0.0f, 0.0f};
    // Gravity is nonzero here, yet a zero launch velocity still returns before any fall is
    // simulated.
    EXPECT_EQ(kv::simulateTrajectory(path, scene, anchor, start, still, false, 1, 0.0f, 1.0f, 3.0f), 0);
    EXPECT_EQ(path.rows[1].points, before);
}

}  // namespace
