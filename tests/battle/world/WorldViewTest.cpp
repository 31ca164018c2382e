#include "support/BattleWorldFixture.h"
#include "support/NamedTeamMatch.h"
#include "support/RecordingWorldView.h"

#include "battle/world/BodyIterator.h"
#include "battle/world/ObjectRotator.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2WeldJoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace {

using battletest::BattleWorld;
using battletest::Vec3;

// About 131 steps of 1/65536, to leave room for the rounding of fixed-point sine, cosine and
// products.
constexpr float kFixedTolerance = 0.002f;

void expectVec(const Vec3& got, const Vec3& want, float tolerance = 1e-4f)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)], tolerance) << "axis " << i;
    }
}

// Counts the bodies it sees and stops after a number of them.
class CountingListener : public kv::BodyIterator::Listener {
public:
    explicit CountingListener(int stopAfter) : m_stopAfter(stopAfter) {}
    bool visit(b2Body* body) override
    {
        seen.push_back(body);
        // The body is recorded before the count is compared, so a limit of 1 still sees one body.
        // Returning false ends the walk, and walk then returns false itself.
        return static_cast<int>(seen.size()) < m_stopAfter;
    }
    std::vector<b2Body*> seen;

private:
    int m_stopAfter;
};

// A chain of three welded boxes and one loose box: the walk reaches the
// chain once each, depth first, and the rotator turns exactly those about
// the pivot.
TEST(WorldView, RotatorTurnsEveryJointedBodyAboutThePivot)
{
    BattleWorld w;
    b2Body* bodies[4];
    for (int i = 0; i < 4; ++i) {
        bodies[i] = static_cast<kv::CompPhysical*>(w.addBody(BattleWorld::BOX, 2.0f * static_cast<float>(i), 5.0f, 2)->physical)->getBody();
    }
    // Joins 0 to 1 and 1 to 2. Body 3 gets no joint and must stay out of the walk.
    for (int i = 0; i < 2; ++i) {
        b2WeldJointDef def;
        def.Initialize(bodies[i], bodies[i + 1], bodies[i]->GetPosition());
        w.world.physics().world()->CreateJoint(&def);
    }
    CountingListener all(100);
    // Starting in the middle shows that joints are followed in both directions, whichever end a
    // body is on, and that no body is visited twice.
    EXPECT_TRUE(kv::BodyIterator::walk(bodies[1], all));
    EXPECT_EQ(all.seen.size(), 3u);
    EXPECT_EQ(all.seen.front(), bodies[1]);
    CountingListener first(1);
    EXPECT_FALSE(kv::BodyIterator::walk(bodies[0], first));
    EXPECT_EQ(first.seen.size(), 1u);

    // A quarter turn about the first box: the chain stands upright above it.
    kv::ObjectRotator rotator(bodies[0]->GetPosition(), b2Fixed::fromRaw(102943));
    // Each body turns about the pivot and also about itself. The third box starts at (4, 5), 4 to
    // the right of the pivot, and ends 4 above it at (0, 9), with its own angle at a quarter turn.
    EXPECT_TRUE(kv::BodyIterator::walk(bodies[0], rotator));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bodies[i]->GetPosition().x.toFloat(), 0.0f, kFixedTolerance);
        EXPECT_NEAR(bodies[i]->GetPosition().y.toFloat(), 5.0f + 2.0f * static_cast<float>(i), kFixedTolerance);
        EXPECT_EQ(bodies[i]->GetAngle().raw(), 102943);
    }
    // Exact comparison is right here, because a body the walk never reached has not been
    // calculated with at all.
    EXPECT_EQ(bodies[3]->GetPosition().x.toFloat(), 6.0f);
    EXPECT_EQ(bodies[3]->GetAngle().raw(), 0);
}

TEST(WorldView, BattleEndTellsTheListenerThenClearsTheTowerSlots)
{
    std::vector<std::string> journal;
    // A local struct cannot use the function's local variables, so the journal is handed in
    // through a pointer member.
    struct EndingMatch : battletest::NamedTeamMatch {
        void clearTowerSlots() override { journal->push_back("clear"); }
        std::vector<std::string>* journal = nullptr;
    } match;
    match.journal = &journal;
    struct EndListener : kv::GameWorldListener {
        void onBattleEnded(kv::Match*) override { journal->push_back("ended"); }
        std::vector<std::string>* journal = nullptr;
    } listener;
    listener.journal = &journal;
    kv::GameWorld world;
    world.init(nullptr, false, &match);
    world.setListener(&listener);
    world.onBattleEnded(nullptr);
    // The listener hears first, while the tower slots are still filled; they are cleared only
    // after it returns.
    EXPECT_EQ(journal, (std::vector<std::string>{"ended", "clear"}));
    // A scene without a match only tells the listener.
    kv::GameWorld scene;
    scene.init(nullptr, false);
    scene.setListener(&listener);
    scene.onBattleEnded(nullptr);
    // The last entry was "clear" before this call, so "ended" at the back shows that the listener
    // was told and no clearing followed.
    EXPECT_EQ(journal.back(), "ended");
}

TEST(WorldView, PhysicsDebugDrawsShapeOutlinesInOneBatch)
{
    BattleWorld w;
    w.addBody(BattleWorld::BOX, 3.0f, 1.0f, 2);
    w.addBody(BattleWorld::CIRCLE, -2.0f, 0.0f, 2);
    w.world.physics().drawDebug();  // no batch: nothing to do

    battletest::RecordingDebugLines lines;
    w.world.physics().debugDraw().setLineBatch(&lines);
    // Expected lines: 4 for the box, and 16 + 1 for the circle, 21 in all between a single begin
    // and end.
    w.world.physics().drawDebug();
    // The box's four edges; the circle's 16 sides and its axis.
    EXPECT_EQ(lines.journal, (std::vector<std::string>{"begin 2.000000", "end 21"}));
    float minX = 100.0f;
    float maxX = -100.0f;
    for (const auto& line : lines.lines) {
        EXPECT_EQ(line.from[2], 0.0f);
        // The circle around -2 lies wholly at negative x, so positive x picks out the box's lines.
        // The box at (3, 1) spans 2.5 to 3.5, and its corners are 0.5 above or below y = 1.
        if (line.from[0] > 0.0f) {
            minX = std::min(minX, line.from[0]);
            maxX = std::max(maxX, line.from[0]);
            EXPECT_NEAR(std::abs(line.from[1] - 1.0f), 0.5f, 1e-3f);
        }
    }
    EXPECT_NEAR(minX, 2.5f, 1e-3f);
    EXPECT_NEAR(maxX, 3.5f, 1e-3f);
}

// Model bounds scaled in x and y, turned a quarter about z and moved.
TEST(WorldView, VisualProxiesFollowTheObjectsBoxAndLeaveWithIt)
{
    struct BoundedResources : kv::ResourceTable {
        bool visualBounds(int32_t, float min[3], float max[3]) const override
        {
            // The box is symmetric and the same for every resource, which makes the expected
            // bounds easy to work out by hand.
            const float low[3] = {-1.0f, -0.5f, -0.25f};
            for (int i = 0; i < 3; ++i) {
                min[i] = low[i];
                max[i] = -low[i];
            }
            return true;
        }
    } resources;
    resources.add("none", {});
    resources.add("box", {battletest::boxOutline(0.5f)});
    kv::GameWorld world;
    world.init(&resources, false);
    battletest::RecordingVisualBoundsTree tree;
    world.setVisualBoundsTree(&tree);

    kv::ObjectTransform t;
    t.position[0] = 10.0f;
    t.scale[0] = 2.0f;
    // As a quaternion, z and w both at 0.7071 mean a turn of 90 degrees about z.
    t.rotation[2] = 0.70710677f;
    t.rotation[3] = 0.70710677f;
    kv::GameObject* object = world.createObject(world.objects(), 1, t, false, 0);
    world.addVisualProxy(object);
    ASSERT_EQ(object->visualProxy, 0);
    // Scaling widens x from 1 to 2, the quarter turn then swaps the x and y extents to 0.5 and 2,
    // and the position adds 10 to x: 9.5 to 10.5.
    expectVec(tree.proxies[0].min, {9.5f, -2.0f, -0.25f});
    expectVec(tree.proxies[0].max, {10.5f, 2.0f, 0.25f});

    // Writing the transform does not reach the tree by itself; moveVisualProxy has to follow. The
    // lower y edge then goes from -2 to -2 + 3 = 1.
    object->transform.position[1] = 3.0f;
    world.moveVisualProxy(object);
    EXPECT_EQ(tree.moves, 1);
    EXPECT_NEAR(tree.proxies[0].min[1], 1.0f, 1e-4f);

    // The active world files what a traversal meets.
    const float everywhere[2][3] = {{-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}};
    tree.traverse(everywhere[0], everywhere[1], world.activeWorld());
    EXPECT_NE(object->flags & kv::GameObject::FLAG_GATHERED, 0u);

    world.destroyObject(object);
    // The proxy goes as soon as the object is destroyed, before flushRemovals runs, so a traversal
    // in between cannot meet it.
    EXPECT_EQ(object->visualProxy, -1);
    EXPECT_FALSE(tree.proxies[0].live);
    world.flushRemovals();

    // Without a tree every proxy is -1.
    kv::GameWorld headless;
    headless.init(&resources, false);
    kv::GameObject* loose = headless.createObject(headless.objects(), 1, t, false, 0);
    headless.addVisualProxy(loose);
    EXPECT_EQ(loose->visualProxy, -1);
}

TEST(WorldView, CameraViewFromTheBlendedCameraAndTheDisplaysFrustum)
{
    kv::GameWorld world;
    world.init(nullptr, false);
    battletest::RecordingViewProjection view;
    battletest::RecordingWorldCamera camera;
    world.setViewProjection(&view);
    world.setCamera(&camera);
    // The previous and current z differ so that a blended position would show: the view below
    // expects 20, not a value between 10 and 20.
    camera.current.previous[2] = 10.0f;
    camera.current.position[0] = 2.0f;
    camera.current.position[2] = 20.0f;

    world.updateCamera(0.5f);
    ASSERT_EQ(camera.updates.size(), 1u);
    EXPECT_EQ(camera.updates[0][0], 0.5f);
    EXPECT_EQ(camera.updates[0][1], 0.01f);

    // Side view: the target lies d back along (0, 0.196, 0.981) from the
    // newest position; an unturned camera looks from that position.
    world.applyCameraView();
    ASSERT_EQ(view.views.size(), 1u);
    // Here d is 20, the height of the camera. The target comes out at about (2, -3.92, 0.39).
    expectVec(view.views[0].target, {2.0f, -20.0f * 0.19611613f, 20.0f - 20.0f * 0.9805807f});
    expectVec(view.views[0].eye, {2.0f, 0.0f, 20.0f});
    expectVec(view.views[0].up, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(view.projections[0].fieldOfView, 60.0f);
    EXPECT_EQ(view.projections[0].nearPlane, 10.0f);
    EXPECT_EQ(view.projections[0].farPlane, 60.0f);
    EXPECT_EQ(view.frustums[0].nearPlane, 5.0f);
    EXPECT_EQ(view.frustums[0].farPlane, 80.0f);

    // Top view: a fixed look down from above the position.
    world.settings().words[kv::LevelSettings::VIEW_FLAGS] = kv::LevelSettings::VIEW_TOP;
    world.applyCameraView();
    // The eye stands 10 away from the target: 8.192319 up and 5.734624 along z, whose squares add
    // up to 100. The target itself is 22 below the position in z, 20 - 22 = -2.
    expectVec(view.views[1].eye, {2.0f, 8.192319f, 20.0f - 22.0f + 5.734624f});
    expectVec(view.views[1].target, {2.0f, 0.0f, -2.0f});
    EXPECT_EQ(view.projections[1].nearPlane, 1.0f);
}

TEST(WorldView, ScreenToGroundMeetsThePlaneThroughTheOrigin)
{
    kv::GameWorld world;
    world.init(nullptr, false);
    float ground[3];
    EXPECT_FALSE(world.screenToGround(0.0f, 0.0f, ground));  // no view: no ray

    battletest::RecordingViewProjection view;
    world.setViewProjection(&view);
    view.hasRay = true;
    view.rayNear = {1.0f, 2.0f, 10.0f};
    view.rayFar = {3.0f, 6.0f, -10.0f};
    // The ray runs from z = 10 to z = -10 and crosses zero halfway, so the hit is the midpoint of
    // (1, 2) and (3, 6).
    ASSERT_TRUE(world.screenToGround(5.0f, 5.0f, ground));
    expectVec({ground[0], ground[1], ground[2]}, {2.0f, 4.0f, 0.0f});
    world.setMirroredView(true);
    ASSERT_TRUE(world.screenToGround(5.0f, 5.0f, ground));
    // The mirrored view negates x after the hit is found and leaves y alone.
    expectVec({ground[0], ground[1], ground[2]}, {-2.0f, 4.0f, 0.0f});
    // Both ends now have z = 10, so the ray runs parallel to the plane and never meets it.
    view.rayFar = {3.0f, 6.0f, 10.0f};
    EXPECT_FALSE(world.screenToGround(5.0f, 5.0f, ground));
}

} // namespace
