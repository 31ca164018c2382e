/*
 * Builds small trees of UIAnim nodes and checks what their tweens write, how node times move and
 * which world matrices drawing yields. Each tween gets the address of a local float, and the tests
 * read that float, the tween's state or the node's time after update or setTime. Time only moves
 * through those calls, so every expected value follows from the steps passed in. The drawing test
 * swaps the tweens for fixed positions, rotations and scales and records what the listener
 * receives.
 */
#include "engine/anim/UIAnim.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Pi / 2 in radians. Quarter turns carry one axis onto another, so the expected points can be
// worked out by hand.
constexpr float kAnimQuarterTurn = 1.5707964f;
const float kAnimIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kAnimOrigin[3] = {0.0f, 0.0f, 0.0f};

// Owns a root node and clears it as owners must.
struct AnimTree {
    kv::UIAnim root;
    // Runs as well when a failed ASSERT leaves a test early. The tests hand over tweens made with
    // new and never delete them themselves.
    ~AnimTree() { root.clear(); }
};

TEST(UITweenBasic, WritesAlongTheCurveAndOnceMorePastTheEnd)
{
    AnimTree tree;
    float value = -1.0f;
    // Start time, end time, curve, first value, last value and the float to write to.
    tree.root.addTween(new kv::UITweenBasic(1.0f, 2.0f, 0, 0.0f, 10.0f, &value));
    std::vector<float> written;
    for (int i = 0; i < 10; ++i) {
        // The curve only yields 0 to 10, so a -1 left after the update means that this step wrote
        // nothing.
        value = -1.0f;
        // Steps of 0.25 add up exactly in binary, which is why the whole list can be compared with
        // EXPECT_EQ.
        tree.root.update(0.25f);
        written.push_back(value);
    }
    // Times 0.25 .. 2.5: nothing before 1, 5 at 1.5, the end clamped to 10 at
    // 2.25 (u = 1.25), then no writes.
    const std::vector<float> expected = {-1, -1, -1, 0, 2.5f, 5, 7.5f, 10, 10, -1};
    EXPECT_EQ(written, expected);

    // A curve that does not clamp shows the overshoot of that last frame.
    AnimTree quartic;
    float q = 0.0f;
    quartic.root.addTween(new kv::UITweenBasic(1.0f, 2.0f, 4, 0.0f, 10.0f, &q));
    quartic.root.update(1.8f);
    // The time goes from 1.8, inside the interval, to 2.1, so u = 1.1 and the value is 10 * 1.1^4
    // = 14.641.
    quartic.root.update(0.3f);
    EXPECT_NEAR(q, 14.641f, 1e-3f);

    // An empty interval writes its end value instead of dividing by zero.
    AnimTree empty;
    float e = 0.0f;
    empty.root.addTween(new kv::UITweenBasic(1.0f, 1.0f, 0, 3.0f, 7.0f, &e));
    empty.root.update(1.0f);
    EXPECT_EQ(e, 7.0f);
}

TEST(UITweenImpulse, HopsAndBouncesWithPartOfItsImpactSpeed)
{
    AnimTree tree;
    float height = 0.0f;
    // The speed starts at 0.12 and loses 0.01 a frame; a landing on the base height 2 keeps 0.4 of
    // the impact speed, reversed.
    auto* hop = new kv::UITweenImpulse(0.0f, 10.0f, 0.12f, -0.01f, 0.4f, 2.0f, &height);
    tree.root.addTween(hop);
    float previous = 2.0f;
    int rising = 0;
    float impact = 0.0f;
    bool bounced = false;
    for (int frame = 0; frame < 60 && !bounced; ++frame) {
        // Taken before the update, because the frame that lands has already replaced the speed
        // with the bounced one.
        const float before = hop->velocity;
        tree.root.update(1.0f / 60.0f);
        if (height > previous && impact == 0.0f) {
            ++rising;
        }
        // The comparison is exact: landing has to put the height on the base itself, not just near
        // it.
        if (height == 2.0f && frame > 0) {
            impact = before - 0.01f;  // the speed of the frame that hit
            bounced = true;
        }
        previous = height;
    }
    ASSERT_TRUE(bounced);
    // The speeds run 0.11, 0.10 and so on down to 0.01, which makes 11 rising frames. In the
    // twelfth the speed is about zero, and rounding decides whether it still counts.
    EXPECT_GE(rising, 11);
    EXPECT_LE(rising, 12);
    EXPECT_NEAR(hop->velocity, -impact * 0.4f, 1e-4f);
    EXPECT_GT(hop->velocity, 0.0f);
    tree.root.update(1.0f / 60.0f);
    EXPECT_GT(height, 2.0f);  // leaves the base again
}

TEST(UITweenSpring, SettlesOnItsGoal)
{
    AnimTree tree;
    float x = 0.0f;
    tree.root.addTween(new kv::UITweenSpring(0.0f, 100.0f, 0.0f, 5.0f, 0.05f, 200.0f, &x));
    float largest = 0.0f;
    // Ten seconds of frames, far from the tween's end at 100, so the result shows the spring
    // itself coming to rest.
    for (int frame = 0; frame < 600; ++frame) {
        tree.root.update(1.0f / 60.0f);
        // The last value cannot show an overshoot, so the peak is kept along the way.
        largest = std::fmax(largest, x);
    }
    EXPECT_NEAR(x, 5.0f, 0.05f);
    EXPECT_GT(largest, 5.0f);  // springs overshoot
}

TEST(UIAnim, LoopingWrapsTheTimeAndResetsTweenStates)
{
    AnimTree tree;
    // The last argument is the loop length: a time of 1.2 wraps to 0.2.
    tree.root.init(nullptr, kAnimOrigin, kv::UIAnim::FLAG_LOOP, 3, 1.0f);
    float a = 0.0f;
    float b = 0.0f;
    // At 1.2 this tween is past its end and the next one is in the middle of its interval; the
    // wrap must reset both. The state stays 0 although 0.2 lies inside 0.1 to 0.5, so the wrapped
    // time does not start the tween within the same update.
    tree.root.addTween(new kv::UITweenBasic(0.1f, 0.5f, 0, 0.0f, 1.0f, &a));
    tree.root.addTween(new kv::UITweenBasic(0.5f, 2.0f, 0, 0.0f, 1.0f, &b));
    kv::UIAnim* child = tree.root.addChild();
    tree.root.update(1.2f);
    EXPECT_FLOAT_EQ(tree.root.time, 0.2f);
    for (const kv::UITween* t : tree.root.tweens) {
        EXPECT_EQ(t->state, 0);
    }
    EXPECT_FLOAT_EQ(child->time, 1.2f);  // children keep their own times
}

TEST(UIAnim, SetTimeRespectsKeptSubtreesUnlessForced)
{
    AnimTree tree;
    kv::UIAnim* kept = tree.root.addChild();
    kept->flags = kv::UIAnim::FLAG_KEEP_TIME;
    kv::UIAnim* grandchild = kept->addChild();
    float v = 0.0f;
    grandchild->addTween(new kv::UITweenBasic(0.5f, 1.0f, 0, 0.0f, 1.0f, &v));
    tree.root.update(2.0f);
    ASSERT_EQ(grandchild->tweens[0]->state, 2);

    // Without force the call stops at the kept node. The grandchild has no flag of its own and is
    // still spared, because it is only reached through its parent.
    tree.root.setTime(false, 0.0f);
    EXPECT_EQ(tree.root.time, 0.0f);
    EXPECT_EQ(kept->time, 2.0f);
    EXPECT_EQ(grandchild->time, 2.0f);
    EXPECT_EQ(grandchild->tweens[0]->state, 2);

    struct Case {
        float t;
        int state;
    };
    // With force the time reaches the whole subtree, and states can go back from 2. The tween runs
    // from 0.5 to 1: setTime at exactly 0.5 still gives 0, and at exactly 1 still gives 1.
    for (const Case& c : {Case{0.5f, 0}, Case{0.75f, 1}, Case{1.0f, 1}, Case{1.5f, 2}}) {
        tree.root.setTime(true, c.t);
        EXPECT_EQ(grandchild->time, c.t);
        EXPECT_EQ(grandchild->tweens[0]->state, c.state) << c.t;
    }
}

// Records each node drawn and its world matrix.
class AnimRecordingListener : public kv::UIAnim::Listener {
public:
    void drawAnimNode(kv::UIAnim& node, const float world[16]) override
    {
        ids.push_back(node.id);
        // The 16 floats are copied because the checks run after draw has returned.
        std::array<float, 16> m{};
        std::copy(world, world + 16, m.begin());
        worlds.push_back(m);
    }
    std::vector<uint32_t> ids;
    std::vector<std::array<float, 16>> worlds;
};

// Applies a column-major matrix to a point with w = 1: elements 12 to 14 hold the translation. The
// bottom row is ignored, so this only suits matrices without perspective.
std::array<float, 3> animApply(const std::array<float, 16>& m, std::array<float, 3> p)
{
    std::array<float, 3> out{};
    for (size_t r = 0; r < 3; ++r) {
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    }
    return out;
}

void expectAnimPoint(const std::array<float, 16>& m, std::array<float, 3> in, std::array<float, 3> expected)
{
    const auto got = animApply(m, in);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << "axis " << i << " of (" << in[0] << ", " << in[1] << ", "
                                                 << in[2] << ")";
    }
}

TEST(UIAnim, DrawComposesParentTranslationRotationsZYXAndScale)
{
    AnimTree tree;
    AnimRecordingListener nodeOwn;
    const float at[3] = {10.0f, 0.0f, 0.0f};
    tree.root.init(&nodeOwn, at, 0, 1, 1.0f);
    kv::UIAnim* a = tree.root.addChild();
    a->id = 2;
    a->position[0] = 1.0f;
    a->position[1] = 2.0f;
    a->position[2] = 3.0f;
    a->rotation[0] = kAnimQuarterTurn;
    a->scale[0] = 2.0f;
    kv::UIAnim* b = tree.root.addChild();
    b->id = 3;
    // The order shows in the result: y first would take (0, 1, 0) to (0, 0, 1), and the point
    // would land on (10, 100, 1).
    b->rotation[0] = kAnimQuarterTurn;  // x first, then y
    b->rotation[1] = kAnimQuarterTurn;
    kv::UIAnim* c = b->addChild();
    c->id = 4;
    c->rotation[1] = kAnimQuarterTurn;  // y first, then z (under b)
    c->rotation[2] = kAnimQuarterTurn;

    AnimRecordingListener passed;
    float parent[16];
    std::copy(kAnimIdentity, kAnimIdentity + 16, parent);
    parent[13] = 100.0f;  // the caller's matrix: up by 100
    tree.root.draw(&passed, parent);
    EXPECT_TRUE(nodeOwn.ids.empty());  // the listener of the call draws
    // Parents come before their children, and siblings in the order they were added.
    ASSERT_EQ(passed.ids, (std::vector<uint32_t>{1, 2, 3, 4}));

    expectAnimPoint(passed.worlds[0], {0, 0, 0}, {10, 100, 0});
    // Scale, then the x turn, then the translation, under the root.
    expectAnimPoint(passed.worlds[1], {1, 0, 0}, {13, 102, 3});
    // The scale leaves (0, 1, 0) alone, the x turn makes it (0, 0, 1), the position gives (1, 2,
    // 4), the root adds 10 to x and the caller's matrix 100 to y.
    expectAnimPoint(passed.worlds[1], {0, 1, 0}, {11, 102, 4});
    // x then y: (0, 1, 0) -> (0, 0, 1) -> (1, 0, 0).
    expectAnimPoint(passed.worlds[2], {0, 1, 0}, {11, 100, 0});
    // c: (0, 0, 1) -y-> (1, 0, 0) -z-> (0, 1, 0); then b: -x-> (0, 0, 1) -y-> (1, 0, 0).
    expectAnimPoint(passed.worlds[3], {0, 0, 1}, {11, 100, 0});
    // The node keeps the very matrix its listener was given, so the elements match exactly.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(c->world[i], passed.worlds[3][i]);
    }
}

} // namespace
