/*
 * Checks the arithmetic behind the battle world's picture without drawing anything: camera easing,
 * shake and framing, ray and rotation helpers, the tree of bounding boxes, the cloth banner and
 * the reward effects. Most expected values can be worked out by hand from the inputs; the tree is
 * instead compared with a linear scan over the same boxes. Random sources get fixed seeds, so a
 * failing run can be repeated. Shake state, travelling effects and the registered sink are shared
 * beyond a single test, which is why the tests using them reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "foundation/util/VisualRandom.h"
#include "visual/world/Banner.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/Camera.h"
#include "visual/world/CameraController.h"
#include "visual/world/Rewards.h"
#include "visual/world/VisualProxyTree.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/RecordingWorldSinks.h"

namespace {

TEST(WorldCameraController, EasingTransitionsAndRest)
{
    kv::CameraController c;
    // With progress at 2 the plain easing applies; the second controller below keeps its initial
    // progress and runs a transition instead.
    c.progress = 2.0f;
    c.targetEye[0] = 5.0f;
    c.targetLook[1] = 3.0f;
    c.ease(0.0f, 0.01f);  // f = 0: nothing moves
    EXPECT_FLOAT_EQ(c.eye[0], 0.0f);
    EXPECT_FLOAT_EQ(c.look[1], 0.0f);
    // The second argument is the share of the way still left after one second: 5 * (1 - 0.01) =
    // 4.95 for the eye and 3 * 0.99 = 2.97 for the look point.
    c.ease(1.0f, 0.01f);  // 99 % of the way in one second
    EXPECT_NEAR(c.eye[0], 4.95f, 1e-4f);
    EXPECT_NEAR(c.look[1], 2.97f, 1e-4f);
    // previousEye holds the eye as it was before this step, not the new one.
    EXPECT_FLOAT_EQ(c.previousEye[0], 0.0f);

    kv::CameraController t;  // a transition follows progress squared
    t.targetEye[1] = 10.0f;
    t.speed = 0.5f;
    // One second at speed 0.5 brings progress to 0.5; squared that is 0.25, and 0.25 of the 10
    // units is 2.5.
    t.ease(1.0f, 0.01f);
    EXPECT_NEAR(t.eye[1], 2.5f, 1e-5f);
}

TEST(WorldCameraShake, KicksAddUpAndTheFlashCountsDown)
{
    kv::VisualRandom::fill(3);
    kv::CameraShakeState& shake = kv::cameraShakeState();
    shake = kv::CameraShakeState();
    kv::addCameraShake(200.0f);
    const float first = shake.kick;
    kv::addCameraShake(200.0f);
    // The first kick's sign is drawn at random. The second goes the same way instead of cancelling
    // it, so the sum is 400 in either direction.
    EXPECT_FLOAT_EQ(shake.kick, first > 0.0f ? 400.0f : -400.0f);
    kv::CameraController c;
    c.progress = 2.0f;
    // A step uses up the kick and turns it into a displacement, which is added to the eye and the
    // look point alike, so the camera shifts without tilting.
    kv::stepCameraShake(c, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(shake.kick, 0.0f);
    EXPECT_GT(std::fabs(shake.displacement), 0.0f);
    EXPECT_FLOAT_EQ(c.eye[1], shake.displacement);
    EXPECT_FLOAT_EQ(c.look[1], shake.displacement);
    EXPECT_FLOAT_EQ(c.eye[2], 22.0f);
    shake = kv::CameraShakeState();

    for (const float alpha : {1.0f, 0.5f}) {
        kv::startScreenFlash(alpha);
        int frames = 0;
        // The flash fades by 1.0 of alpha per second, so at 60 steps a second alpha 1.0 lasts
        // about 61 steps and 0.5 about 31. The cap of 1000 ends the loop if the flash never goes
        // out.
        while (kv::screenFlashState().active && frames < 1000) {
            kv::stepCameraShake(c, 1.0f / 60.0f);
            ++frames;
        }
        shake = kv::CameraShakeState();
        EXPECT_NEAR(frames, static_cast<int>(alpha * 60.0f) + 1, 1) << alpha;
        EXPECT_FLOAT_EQ(kv::screenFlashState().alpha, 0.0f);
    }
}

// The battle camera frames the field in whatever part of the display the
// HUD leaves free: at every aspect both ends of the field and the ground
// with the bars under it are in view, from no farther than the far plane
// allows (the sample level's scenery, its wall 7.5 behind the field
// meeting the meadow 9.05 below, stays inside it to its foot); at the
// phone's own aspect the level framing stands.
TEST(WorldCameraFraming, TheFieldFitsEveryAspect)
{
    constexpr float kHalfWidth = 24.5f;
    constexpr float kGround = -8.0f;
    constexpr float kSceneryZ = -7.5f;
    constexpr float kMeadowY = -9.05f;
    // Free parts of displays: the phone's own 568 x 320, 1280 x 720 beside
    // the hand, 4:3 and 21:9 beside it, the whole 1280 x 720, a tiny square
    // display's free part and a portrait one's.
    const float sizes[][2] = {{568, 320}, {1040, 644}, {754, 690}, {2300, 1000}, {1280, 720}, {100, 150}, {460, 880}};
    const float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const auto& size : sizes) {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1] << " side " << side);
            const kv::BattleFraming f = kv::frameBattleField(size[0], size[1], 45.0f, kHalfWidth, kGround, side);
            // A distance of 48 plus the scenery's 7.5 behind the field makes 55.5, which is under
            // the far plane of 60 before any tilt is counted; the foot check below includes the
            // tilt.
            EXPECT_LE(f.distance, 48.0f);
            EXPECT_GE(f.fieldOfView, 45.0f);
            // Side 0 may move the look point only to the left and side 1 only to the right; an x
            // of exactly 0 is accepted for both.
            EXPECT_EQ(f.x < 0.0f, side == 0 && f.x != 0.0f);
            const float position[3] = {f.x, f.y, f.distance};
            float eye[3];
            float target[3];
            float nearPlane = 0.0f;
            kv::GameWorld::cameraLookAt(0, position, orientation, eye, target, nearPlane);
            // The view is applied first and the projection second, so field coordinates go
            // straight to clip space.
            const f::Matrix4 viewProjection =
                f::perspectiveMatrix(f.fieldOfView, size[0] / size[1], nearPlane, 60.0f) *
                f::lookAtMatrix({eye[0], eye[1], eye[2]}, {target[0], target[1], target[2]}, {0.0f, 1.0f, 0.0f});
            // Both ends of the field at ground level, and a point 3 below the ground under the
            // look point, standing for the bars.
            const float points[][2] = {{-kHalfWidth, kGround}, {kHalfWidth, kGround}, {f.x, kGround - 3.0f}};
            for (const auto& point : points) {
                const f::Vector4 clip = f::transformPoint(viewProjection, {point[0], point[1], 0.0f, 1.0f});
                // A point behind the camera has a negative w, and dividing by it could still land
                // inside the limits, so this has to be checked before the divisions.
                ASSERT_GT(clip.w, 0.0f);
                // The limit of 0.97 instead of 1 keeps a small margin to the edge of the view.
                EXPECT_LE(std::fabs(clip.x / clip.w), 0.97f) << point[0] << ", " << point[1];
                EXPECT_LE(std::fabs(clip.y / clip.w), 0.97f) << point[0] << ", " << point[1];
            }
            for (const float x : {-kHalfWidth, f.x, kHalfWidth}) {
                const f::Vector4 foot = f::transformPoint(viewProjection, {x, kMeadowY, kSceneryZ, 1.0f});
                ASSERT_GT(foot.w, 0.0f);
                // After the division the far plane lies at 1, so a smaller value means the foot is
                // not cut off.
                EXPECT_LT(foot.z / foot.w, 1.0f) << "the scenery's foot at x " << x << " is past the far plane";
            }
        }
    }
    // The phone's aspect keeps the level framing's look point and view.
    const kv::BattleFraming phone = kv::frameBattleField(568.0f, 320.0f, 45.0f, kHalfWidth, kGround, 0);
    EXPECT_FLOAT_EQ(phone.x, -1.1f);
    EXPECT_FLOAT_EQ(phone.y, 2.3f);
    EXPECT_FLOAT_EQ(phone.fieldOfView, 45.0f);
}

TEST(WorldCameraMath, RayPlaneAndRotation)
{
    struct Case {
        float origin[3];
        float direction[3];
        bool hit;
        float t;
    };
    const float point[3] = {0.0f, 0.0f, 0.0f};
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    const Case cases[] = {
        {{0, 0, 10}, {0, 0, -1}, true, 10.0f},
        {{0, 0, 10}, {1, 0, 0}, false, 0.0f},           // parallel
        {{0, 0, 10}, {1, 0, 0.00005f}, false, 0.0f},     // |n . d| <= 1e-4
        {{0, 0, 10}, {0, 0, 1}, false, 0.0f},            // facing away
        {{3, 4, 2}, {0, 0, -2}, true, 1.0f},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the comparison with 0 shows a miss writes t as well. In the last
        // case the direction has length 2 and the plane is 2 away, so t is 1: it counts direction
        // lengths, not distance.
        float t = -1.0f;
        EXPECT_EQ(kv::intersectRayPlane(c.origin, c.direction, point, normal, t), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
    }
    float x = 0.0f;
    float y = 0.0f;
    // A quarter turn takes (1, 0) to (0, 1), so positive angles turn counter-clockwise.
    kv::rotate2D(1.0f, 0.0f, 1.5707964f, x, y);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
}

class ProxyBoxCollector : public kv::VisualBoundsTree::TraverseListener {
public:
    bool onNode(kv::VisualBoundsTree& tree, int32_t node) override
    {
        // The user data are numbers dressed as pointers; they are only compared, never followed.
        // Returning true keeps the walk going, so the whole answer is gathered.
        found.insert(reinterpret_cast<intptr_t>(tree.getUserData(node)));
        return true;
    }
    std::set<intptr_t> found;
};

// Recomputes the height from the leaves up (a leaf is 0) and compares it with the stored one, also
// requiring that two siblings differ by at most 1. The flag is only ever cleared here, so the
// caller has to start it at true.
int32_t proxySubtreeHeight(const kv::VisualProxyTree& tree, int32_t node, bool& balanced)
{
    const kv::VisualProxyTree::Node& n = tree.node(node);
    if (n.isLeaf()) {
        return 0;
    }
    const int32_t a = proxySubtreeHeight(tree, n.child1, balanced);
    const int32_t b = proxySubtreeHeight(tree, n.child2, balanced);
    balanced = balanced && std::abs(a - b) <= 1 && n.height == 1 + std::max(a, b);
    return 1 + std::max(a, b);
}

TEST(WorldProxyTree, GrowsByDoublingAndSkipsMovesInsideTheBox)
{
    kv::VisualProxyTree tree(256);
    for (int i = 0; i < 128; ++i) {
        const float lo[3] = {static_cast<float>(i), 0.0f, 0.0f};
        const float hi[3] = {static_cast<float>(i) + 1.0f, 1.0f, 1.0f};
        tree.createProxy(lo, hi, nullptr);
    }
    // 128 leaves need 127 inner nodes to join them, 255 in all, so one of the 256 slots is left.
    EXPECT_EQ(tree.nodeCount(), 255);
    EXPECT_EQ(tree.nodeCapacity(), 256);
    const float lo[3] = {200.0f, 0.0f, 0.0f};
    const float hi[3] = {201.0f, 1.0f, 1.0f};
    // A further leaf also needs a parent, which makes 257 nodes and forces the doubling to 512.
    const int32_t extra = tree.createProxy(lo, hi, nullptr);
    EXPECT_EQ(tree.nodeCapacity(), 512);
    EXPECT_EQ(tree.nodeCount(), 257);

    const int32_t inserted = tree.insertionCount();
    const float inLo[3] = {200.2f, 0.1f, 0.1f};
    const float inHi[3] = {200.8f, 0.9f, 0.9f};
    const float none[3] = {0.0f, 0.0f, 0.0f};
    // The new box lies within the stored one, so the tree keeps the old box, reports no change and
    // inserts nothing.
    EXPECT_FALSE(tree.moveProxy(extra, inLo, inHi, none));
    EXPECT_EQ(tree.insertionCount(), inserted);
    const float outLo[3] = {300.0f, 0.0f, 0.0f};
    const float outHi[3] = {301.0f, 1.0f, 1.0f};
    const float push[3] = {1.0f, -1.0f, 0.0f};
    // Each side is stretched only in the direction of the move: the upper x becomes 301 + 2 * 1 =
    // 303 and the lower y becomes 0 - 2 * 1 = -2.
    EXPECT_TRUE(tree.moveProxy(extra, outLo, outHi, push));
    EXPECT_FLOAT_EQ(tree.node(extra).max[0], 303.0f);  // stretched ahead by twice the move
    EXPECT_FLOAT_EQ(tree.node(extra).min[1], -2.0f);

    kv::VisualProxyTree single(4);
    const int32_t only = single.createProxy(lo, hi, nullptr);
    // Removing the only leaf must leave the tree properly empty, so that the next box becomes the
    // root again.
    single.destroyProxy(only);
    EXPECT_EQ(single.root(), -1);
    EXPECT_EQ(single.nodeCount(), 0);
    const int32_t again = single.createProxy(lo, hi, nullptr);
    EXPECT_EQ(single.root(), again);
}

TEST(WorldProxyTree, RandomEditsAnswerQueriesAsABruteForceScan)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.1f, 6.0f);
    kv::VisualProxyTree tree;
    // The test's own copy of a box in the tree, against which the linear scan is made.
    struct Live {
        int32_t proxy;
        float lo[3];
        float hi[3];
    };
    std::vector<Live> live;
    intptr_t nextTag = 1;
    std::vector<intptr_t> tags;
    const auto randomBox = [&](float lo[3], float hi[3]) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = coord(random);
            hi[k] = lo[k] + size(random);
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(random() % 3);
        // Below 8 boxes the step always adds one, so moves and removals have something to choose
        // from.
        if (op == 0 || live.size() < 8) {
            Live l;
            randomBox(l.lo, l.hi);
            // Tags count up from 1, so they are distinct and none of them is a null pointer.
            l.proxy = tree.createProxy(l.lo, l.hi, reinterpret_cast<kv::GameObject*>(nextTag++));
            live.push_back(l);
        } else if (op == 1) {
            Live& l = live[random() % live.size()];
            randomBox(l.lo, l.hi);
            tree.moveProxy(l.proxy, l.lo, l.hi);
            // The stored box may be larger than asked only when unmoved.
            const kv::VisualProxyTree::Node& n = tree.node(l.proxy);
            for (int k = 0; k < 3; ++k) {
                // Takes over the box the tree really holds. If the new box fell inside the old one
                // the tree kept the old, and a scan with the requested box would then disagree
                // with the query.
                l.lo[k] = n.min[k];
                l.hi[k] = n.max[k];
            }
        } else {
            const size_t i = random() % live.size();
            tree.destroyProxy(live[i].proxy);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (step % 50 == 0) {
            float qlo[3];
            float qhi[3];
            randomBox(qlo, qhi);
            for (int k = 0; k < 3; ++k) {
                // Box sides are at most 6 long in a space about 100 wide; the extra 20 makes it
                // likelier that a query meets some of them.
                qhi[k] += 20.0f;
            }
            ProxyBoxCollector collector;
            tree.traverse(qlo, qhi, collector);
            std::set<intptr_t> expected;
            for (const Live& l : live) {
                bool overlaps = true;
                for (int k = 0; k < 3; ++k) {
                    // Touching faces count as overlap, so the comparisons include equality.
                    overlaps = overlaps && l.lo[k] <= qhi[k] && qlo[k] <= l.hi[k];
                }
                if (overlaps) {
                    expected.insert(reinterpret_cast<intptr_t>(tree.getUserData(l.proxy)));
                }
            }
            ASSERT_EQ(collector.found, expected) << "step " << step;
            bool balanced = true;
            if (tree.root() != -1) {
                proxySubtreeHeight(tree, tree.root(), balanced);
            }
            ASSERT_TRUE(balanced) << "step " << step;
            // A tree whose inner nodes have two children each has 2n - 1 nodes for n leaves, for
            // example 15 for 8, so a node left behind by a removal would show up here.
            ASSERT_EQ(tree.nodeCount(), live.empty() ? 0 : static_cast<int32_t>(2 * live.size() - 1));
        }
    }
}

TEST(WorldBanner, PinnedCornersAndTextureHalves)
{
    for (const bool own : {true, false}) {
        kv::Banner banner;
        float anchor[3] = {-7.0f, 3.0f, -2.0f};
        banner.build(4, 9, anchor, own, 2.0f, 4.0f, own ? 0.64f : -0.64f);
        // 4 by 9 cells have 5 * 10 = 50 points. The links are 4 * 10 across and 5 * 9 along, 85
        // together, and each cell is two triangles with 6 indices.
        EXPECT_EQ(banner.points().size(), 50u);
        EXPECT_EQ(banner.constraints().size(), 85u);
        EXPECT_EQ(banner.indices().size(), 4u * 9u * 6u);
        for (const kv::Banner::Vertex& v : banner.vertices()) {
            // The own banner takes the left half of the texture and the other one the right half;
            // both may touch the middle at 0.5.
            EXPECT_GE(v.u, own ? 0.0f : 0.5f);
            EXPECT_LE(v.u, own ? 0.5f : 1.0f);
        }
        for (int frame = 0; frame < 200; ++frame) {
            anchor[0] += 0.01f;  // the leader moves a little
            banner.step(anchor, 1.0f / 60.0f);
            // The two end columns of row 9 are the pinned corners. They must match the anchor plus
            // their rest offset exactly, without tolerance, even while the anchor moves.
            for (const int32_t column : {0, 4}) {
                const kv::Banner::Point& p = banner.points()[static_cast<size_t>(banner.pointIndex(9, column))];
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(p.position[k], anchor[k] + p.rest[k]);
                }
            }
        }
        // A long battle later the cloth still hangs whole by its corners.
        for (int frame = 0; frame < 6000; ++frame) {
            banner.step(anchor, 1.0f / 60.0f);
        }
        for (const kv::Banner::Point& p : banner.points()) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_TRUE(std::isfinite(p.position[k]));
                ASSERT_LT(std::fabs(p.position[k] - anchor[k]), 8.0f) << k;
            }
        }
    }
}

TEST(WorldRewards, SparksTokensAndTravellingEffects)
{
    EXPECT_EQ(kv::rewardSparkCount(0.005f), 1);
    EXPECT_EQ(kv::rewardSparkCount(0.6f), 50);
    EXPECT_EQ(kv::rewardSparkCount(0.2f), 21);
    struct Case {
        int32_t kind;
        int32_t amount;
        std::vector<int32_t> tokens;
    };
    // The tokens add up to the amount, and the last one carries the remainder: 100 gold is seven
    // of 14 plus 2, and 20 gems are 9 + 9 + 2. Small amounts come as ones, like 9 gems. An unknown
    // kind, or an amount of zero or less, gives no tokens.
    const Case cases[] = {
        {kv::REWARD_EXPERIENCE, 25, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
        {kv::REWARD_GEMS, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {kv::REWARD_GEMS, 20, {9, 9, 2}},
        {kv::REWARD_GOLD, 100, {14, 14, 14, 14, 14, 14, 14, 2}},
        {kv::REWARD_TROPHIES, 31, std::vector<int32_t>(15, 2)},
        {kv::REWARD_GEAR_B, 3, {1, 1, 1}},
        {6, 10, {}},
        {-1, 10, {}},
        {kv::REWARD_GEMS, 0, {}},
        {kv::REWARD_GEMS, -5, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> expected = c.tokens;
        // The table's fifteen equal tokens make 30, and the missing last 1 of the 31 is added
        // here.
        if (c.kind == kv::REWARD_TROPHIES) {
            expected.push_back(1);
        }
        EXPECT_EQ(kv::splitRewardTokens(c.kind, c.amount), expected) << c.kind << " " << c.amount;
    }
    const float at[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(kv::spawnFlyingReward(at, at, 6, 10, 1.0f), 0);
    EXPECT_EQ(kv::spawnFlyingReward(at, at, 0, 0, 1.0f), 0);

    worldtest::RecordingWorldSinks sinks;
    kv::setBattleWorldSinks(&sinks);
    const float from[3] = {0.0f, 0.0f, 0.0f};
    const float to[3] = {30.0f, 3.0f, 0.0f};
    // Starts at 100 and takes 30, so at 115 it is halfway, at x 15. At 130 it is still listed, at
    // its end point; only at 131 does it leave the list and ask the sink for its closing effect
    // there.
    kv::addTravellingEffect(100, 7, 30, from, to);
    const auto half = kv::advanceTravellingEffects(115);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_FLOAT_EQ(half[0].position[0], 15.0f);
    const auto end = kv::advanceTravellingEffects(130);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_FLOAT_EQ(end[0].position[0], 30.0f);
    EXPECT_TRUE(sinks.effects.empty());
    EXPECT_TRUE(kv::advanceTravellingEffects(131).empty());
    ASSERT_EQ(sinks.effects.size(), 1u);
    EXPECT_EQ(sinks.effects[0].index, 2);
    EXPECT_FLOAT_EQ(sinks.effects[0].position[0], 30.0f);
    // World stop forgets effects still on their way.
    kv::addTravellingEffect(0, 1, 1000, from, to);
    kv::stopBattle();
    EXPECT_TRUE(kv::travellingEffects().empty());
    // The recorder is a local variable, so its pointer must be withdrawn before the test returns.
    kv::setBattleWorldSinks(nullptr);
}

}  // namespace
