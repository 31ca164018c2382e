// The tooltip manager's rules without drawing: one tooltip per anchor,
// closing on touches, timers and dismiss, placement beside the anchor, the
// motions, and what happens when the anchor's tree goes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UINode.h"
#include "screens/ToolTip.h"

namespace {

using kv::ToolTipManager;
using kv::ToolTipParams;
using kv::UINodeItemToolTip;

// Steps the tooltip manager through simulated frames and checks ids, open counts, positions and
// hiding flags instead of pixels. Showing a tooltip returns a positive id, or 0 when it is
// refused, and find turns that id into the live node for as long as the manager knows it. Time
// moves only when a test advances the shared animation list, then the manager, then the deferred
// deletions; a closed tooltip leaves its anchor only after all three have run. The anchor is 100 x
// 60, and the expected placements are worked out from that size.
class ToolTipRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::setScreenSize(1334, 750, 1.0f);
        ToolTipManager::init(&anims);
        root = new f::UINode();
        anchor = new f::UINode();
        anchor->w = 100;
        anchor->h = 60;
        root->addChild(anchor);
    }
    void TearDown() override
    {
        // The tree goes while the manager is still initialised, because a tooltip's destructor
        // makes the manager forget it.
        f::UINode::deleteTree(root);
        f::UINode::processDeferred();
        ToolTipManager::deinit();
    }
    // The application's frame: the states advance the shared list, then the
    // manager runs, then deferred deletions.
    void run(float seconds, float dt = 0.05f)
    {
        // The small slack keeps rounding in the summed t from adding a step: 1.0 s at 0.05 s is 20
        // steps, and a call with seconds equal to dt is exactly one.
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            anims.update(dt);
            ToolTipManager::update(dt);
            f::UINode::processDeferred();
        }
    }
    static ToolTipParams params(int32_t mode, float minimum)
    {
        ToolTipParams p;
        p.closingMode = mode;
        p.minimumTime = minimum;
        return p;
    }
    // The node belongs to the caller until showNode accepts it. After a refusal the caller still
    // has to delete it.
    static f::UINode* content(float w, float h)
    {
        auto* node = new f::UINode();
        node->w = w;
        node->h = h;
        return node;
    }
    // A tooltip that is already gone counts as hiding, so a fade that ends between two checks is
    // not missed.
    bool hiding(int32_t id) { return ToolTipManager::find(id) == nullptr || ToolTipManager::find(id)->hiding; }

    f::UIAnimList anims;
    f::UINode* root = nullptr;
    f::UINode* anchor = nullptr;
};

TEST_F(ToolTipRules, OneTooltipPerAnchorUntilTheFirstHasFadedOutAndGone)
{
    const int32_t first = ToolTipManager::show(anchor, "Info", params(1, 0.5f));
    EXPECT_GT(first, 0);
    EXPECT_EQ(ToolTipManager::show(anchor, "Info", params(1, 0.5f)), 0);
    f::UINode* refused = content(10, 10);
    EXPECT_EQ(ToolTipManager::showNode(anchor, refused, params(1, 0.5f)), 0)
        << "a content tooltip without flag bit 2 is refused too";
    EXPECT_EQ(refused->getParent(), nullptr) << "and its content stays the caller's";
    f::UINode::deleteTree(refused);
    EXPECT_EQ(ToolTipManager::openCount(), 1u);
    EXPECT_EQ(anchor->getChildren().size(), 1u);

    run(1.0f);  // timer out, faded, deleted
    EXPECT_EQ(ToolTipManager::find(first), nullptr);
    EXPECT_TRUE(anchor->getChildren().empty());
    // Ids grow, so the id of a closed tooltip does not match the newer one on the same anchor.
    const int32_t second = ToolTipManager::show(anchor, "Info", params(1, 0.5f));
    EXPECT_GT(second, first);

    // Bit 2 allows a second one beside it; a null anchor or content opens nothing.
    ToolTipParams both = params(2, 1);
    // 4 is bit 2 alone. No time has passed since the second tooltip opened, so the next call
    // really puts another one beside it.
    both.flags = 4;
    EXPECT_GT(ToolTipManager::showNode(anchor, content(10, 10), both), second);
    EXPECT_EQ(ToolTipManager::show(nullptr, "x", both), 0);
    EXPECT_EQ(ToolTipManager::showNode(anchor, nullptr, both), 0);
    refused = content(1, 1);
    EXPECT_EQ(ToolTipManager::showNode(nullptr, refused, both), 0);
    f::UINode::deleteTree(refused);
}

TEST_F(ToolTipRules, ClosingModesAgainstTouchesTimersAndDismiss)
{
    struct Case {
        int32_t mode;
        float touchAt;      // negative: never touched
        float hidingFrom;   // first time it is hiding; negative: never
    };
    // Mode 0 with 1 s: a touch at 0.4 s closes at 1.0 s, at 1.5 s at once;
    // untouched it stays. Mode 1 goes at 1 s touched or not. Mode 2 stays.
    for (const Case& c : {Case{0, 0.4f, 1.0f}, Case{0, 1.5f, 1.5f}, Case{0, -1, -1}, Case{1, 0.2f, 1.0f},
                          Case{1, -1, 1.0f}, Case{2, 0.2f, -1}, Case{2, 1.5f, -1}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " touched at " << c.touchAt);
        const int32_t id = ToolTipManager::show(anchor, "Info", params(c.mode, 1.0f));
        ASSERT_GT(id, 0);
        float firstHiding = -1;
        const float dt = 0.1f;
        // 25 frames of 0.1 s make 2.5 s, well past the latest expected closing at 1.5 s, so a
        // tooltip still open after the loop counts as one that stays.
        for (int frame = 1; frame <= 25; ++frame) {
            const float t = frame * dt;
            // frame * dt is not exact in floats, so the touch frame is matched with a tolerance.
            // The touch comes before the frame's update: at 1.5 s the manager has run 1.4 s,
            // already past the 1 s minimum, and closes at once.
            if (c.touchAt >= 0 && std::fabs(t - c.touchAt) < 1e-3f) {
                ToolTipManager::onTouch();
                if (firstHiding < 0 && hiding(id)) {
                    firstHiding = t;
                }
            }
            anims.update(dt);
            ToolTipManager::update(dt);
            f::UINode::processDeferred();
            if (firstHiding < 0 && hiding(id)) {
                firstHiding = t;
            }
        }
        if (c.hidingFrom < 0) {
            EXPECT_LT(firstHiding, 0);
            ASSERT_NE(ToolTipManager::find(id), nullptr);
            ToolTipManager::dismiss(id);
            ToolTipManager::update(0.01f);
            EXPECT_TRUE(hiding(id)) << "dismiss starts the fade at the next update";
        } else {
            EXPECT_NEAR(firstHiding, c.hidingFrom, 1e-3f);
        }
        // The fade has to end before the next case, which uses the same anchor and would otherwise
        // be refused.
        run(1.0f);
        EXPECT_EQ(ToolTipManager::openCount(), 0u);
    }
    ToolTipManager::dismiss(12345);  // no entry: ignored
    ToolTipManager::forget(12345);
    EXPECT_EQ(ToolTipManager::find(12345), nullptr);
}

TEST_F(ToolTipRules, ATooltipGoesWithItsAnchorsTree)
{
    // Mode 2 does not close by timer or touch, so only the deletion of the tree can end this
    // tooltip.
    const int32_t id = ToolTipManager::show(anchor, "Info", params(2, 1));
    ASSERT_NE(ToolTipManager::find(id), nullptr);
    f::UINode::deleteTree(anchor);
    // The fixture's pointer would dangle after the deletion. The root stays valid for TearDown.
    anchor = nullptr;
    EXPECT_EQ(ToolTipManager::find(id), nullptr) << "the destructor made the manager forget it";
    // One frame after the deletion shows that neither the list nor the manager still steps the
    // deleted node.
    run(0.05f);
    EXPECT_EQ(ToolTipManager::openCount(), 0u);
    EXPECT_EQ(anims.size(), 0u) << "nor does the shared list keep it";
}

TEST_F(ToolTipRules, EachSideTouchesTheAnchorsEdgeThenTheOffsetApplies)
{
    struct Case {
        // Sides 1 to 4 are left, right, above and below. 0 and 9 are none of these and leave the
        // tooltip on the anchor, moved only by the offset.
        int32_t side;
        // Distances are half sizes added up: side 1 gives -(50 + 50) + 5 = -95, side 3 gives -(30
        // + 25) + 30 = -25. Each expected y includes 30, although the test sets only offset[0].
        float x, y;
    };
    // A content of 70 x 20 makes a 100 x 50 tooltip beside a 100 x 60 anchor.
    for (const Case& c : {Case{1, -100 + 5, 30}, Case{2, 100 + 5, 30}, Case{3, 5, -55 + 30}, Case{4, 5, 55 + 30},
                          Case{0, 5, 30}, Case{9, 5, 30}}) {
        SCOPED_TRACE(c.side);
        ToolTipParams p = params(2, 1);
        p.side = c.side;
        p.offset[0] = 5;
        const int32_t id = ToolTipManager::showNode(anchor, content(70, 20), p);
        UINodeItemToolTip* tip = ToolTipManager::find(id);
        ASSERT_NE(tip, nullptr);
        // The box is 30 units larger than the content in both directions.
        EXPECT_FLOAT_EQ(tip->w, 100);
        EXPECT_FLOAT_EQ(tip->h, 50);
        EXPECT_FLOAT_EQ(tip->x, c.x);
        EXPECT_FLOAT_EQ(tip->y, c.y);
        EXPECT_FLOAT_EQ(tip->basePosition[0], c.x) << "motions run around the final place";
        EXPECT_EQ(tip->side, 0) << "a content tooltip's arrow is not turned";
        EXPECT_EQ(tip->getParent(), anchor);
        EXPECT_EQ(anchor->getChildren().back(), tip) << "content tooltips are appended";
        // Bit 2 is not set here, so the next side could not open on this anchor until this tooltip
        // has gone.
        ToolTipManager::dismiss(id);
        run(0.6f);
    }
    // A text tooltip keeps its side for the arrow and goes first among the
    // anchor's children (drawn before them).
    auto* other = new f::UINode();
    // With a sibling already there, being first among the children is a real result and not just
    // the result of being alone.
    anchor->addChild(other);
    ToolTipParams p = params(2, 1);
    p.side = 3;
    const int32_t id = ToolTipManager::show(anchor, "Info", p);
    UINodeItemToolTip* tip = ToolTipManager::find(id);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(anchor->getChildren().front(), tip);
    EXPECT_EQ(tip->side, 3);
    EXPECT_EQ(tip->getType(), 14);
    EXPECT_STREQ(tip->getTypeName(), "PTooltip");
    EXPECT_EQ(f::UINode::create(14), nullptr) << "never loaded from layouts";
    EXPECT_TRUE(tip->touchDown(0, 0, 0, 1));
}

TEST_F(ToolTipRules, MotionsBounceOffTheirBaseAndFlyInTurns)
{
    ToolTipParams p = params(2, 1);
    // Bit 2 lets the tooltips of this test share one anchor.
    p.flags = 4;
    // Motion 1 never passes its base to the right, 3 never above it.
    p.motion = 1;
    UINodeItemToolTip* left = ToolTipManager::find(ToolTipManager::showNode(anchor, content(10, 10), p));
    p.motion = 3;
    UINodeItemToolTip* down = ToolTipManager::find(ToolTipManager::showNode(anchor, content(10, 10), p));
    p.motion = 4;
    UINodeItemToolTip* pulse = ToolTipManager::find(ToolTipManager::showNode(anchor, content(10, 10), p));
    ASSERT_TRUE(left && down && pulse);
    float minX = 0;
    float maxY = 0;
    for (int i = 0; i < 100; ++i) {
        run(0.02f, 0.02f);
        // The limits are checked after each step, because a bounce could cross its base between
        // the extremes and return.
        EXPECT_LE(left->x, left->basePosition[0]);
        EXPECT_GE(down->y, down->basePosition[1]);
        minX = std::min(minX, left->x - left->basePosition[0]);
        maxY = std::max(maxY, down->y - down->basePosition[1]);
    }
    EXPECT_LT(minX, -5.0f) << "it bounces away";
    EXPECT_GT(maxY, 5.0f);
    // The pulse: phase 0.5 s in gives alpha 0.25 and scale 1.3 - 0.7 / 4.
    pulse->velocity[1] = 0.45f;
    pulse->update(0.05f);
    EXPECT_NEAR(pulse->a, 0.25f, 1e-4f);
    EXPECT_NEAR(pulse->scale, 1.3f - 0.7f * 0.25f, 1e-4f);

    // Motion 5: restarts fly at base y - 100, + 100 and base y in turn (the
    // cycle is shared by every tooltip of the run, so any rotation of it).
    p.motion = 5;
    UINodeItemToolTip* fly = ToolTipManager::find(ToolTipManager::showNode(anchor, content(10, 10), p));
    ASSERT_NE(fly, nullptr);
    std::vector<float> starts;
    // The frame limit turns a motion that never restarts into a failed assertion instead of an
    // endless loop.
    for (int frame = 0; frame < 2000 && starts.size() < 3; ++frame) {
        const float before = fly->x;
        fly->updateFlyMotion();
        // A restart shows as a jump within one call, from more than 120 units left of the base
        // straight back to the base x.
        if (fly->x == fly->basePosition[0] && before < fly->basePosition[0] - 120) {
            starts.push_back(fly->y - fly->basePosition[1]);
            EXPECT_EQ(fly->a, 0);
        }
        EXPECT_GE(fly->a, 0);
        EXPECT_LE(fly->a, 1);
    }
    ASSERT_EQ(starts.size(), 3u);
    // Five entries hold each rotation of the three heights as an unbroken run, for example 100, 0,
    // -100 from the second entry on.
    const std::vector<float> cycle{-100, 100, 0, -100, 100};
    EXPECT_NE(std::search(cycle.begin(), cycle.end(), starts.begin(), starts.end()), cycle.end())
        << starts[0] << " " << starts[1] << " " << starts[2];
}

TEST_F(ToolTipRules, WithoutTheSharedListTooltipsShowAndGoAtOnce)
{
    // The fixture has already bound the manager to its list, so it is shut down before starting
    // again without one.
    ToolTipManager::deinit();
    ToolTipManager::init(nullptr);
    // The byte 0xFF never occurs in valid UTF-8, so the length limit is tried on text that has no
    // character boundaries to cut at.
    const int32_t id = ToolTipManager::show(anchor, std::string(100000, '\xff'), params(1, 0.1f));
    ASSERT_GT(id, 0);
    EXPECT_LE(ToolTipManager::find(id)->textArea.text.size(), ToolTipManager::MaxTextBytes);
    run(0.2f);
    EXPECT_EQ(ToolTipManager::find(id), nullptr);
    EXPECT_TRUE(anchor->getChildren().empty());
}

}  // namespace
