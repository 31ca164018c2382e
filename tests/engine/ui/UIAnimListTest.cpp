/*
 * Drives the animation list with hand-counted frames of 1/60 s and checks where a single child
 * panel ends up, then checks the separate pulse helper. The fixture puts the panel under a 400 by
 * 300 root; a test registers it with add, starts it with play or hideWithResult, and steps update
 * before reading the node's fields back. An animation takes 0.2 s, which is 12 frames, so full
 * runs use 13 or 14 to include the landing. What hiding does to the host is read from its recorded
 * stack and calls.
 */
#include <gtest/gtest.h>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UINode.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using f::UIAnimList;
using f::UINode;
using uitest::makeNode;

class UIAnimations : public uitest::UITest {
protected:
    void SetUp() override
    {
        uitest::UITest::SetUp();
        // Centred at 200, 150, the root spans 0 to 400 and 0 to 300, which is where the slide
        // test's edge numbers come from.
        root.x = 200;
        root.y = 150;
        root.w = 400;
        root.h = 300;
        panel = makeNode(&root, "PANEL", 20, 10, 100, 60);
    }
    // Frames of 1/60 s until the entry is idle; at most limit.
    int runUntilIdle(int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            list.update(1.0f / 60.0f);
            if (list.getVisibility(panel) == 1.0f || list.getVisibility(panel) == 0.0f) {
                return i;
            }
        }
        return -1;
    }

    UINode root;
    UINode* panel = nullptr;
    UIAnimList list;
};

TEST_F(UIAnimations, FadeShowOvershootsAndLandsAtOne)
{
    list.add(panel, UIAnimList::Fade, true, 0);
    EXPECT_EQ(panel->a, 0.0f);
    EXPECT_EQ(panel->scale, 0.0f);
    EXPECT_EQ(list.getVisibility(panel), 0.0f);
    list.play(panel, true, 0);
    float highest = 0;
    for (int i = 0; i < 13; ++i) {  // 0.2 s and the landing frame
        list.update(1.0f / 60.0f);
        // The overshoot comes midway and is gone by the last frame, so the peak has to be gathered
        // frame by frame.
        highest = std::max(highest, panel->scale);
    }
    EXPECT_GT(highest, 1.0f);
    EXPECT_EQ(panel->scale, 1.0f);
    EXPECT_EQ(panel->a, 1.0f);
    EXPECT_EQ(list.getVisibility(panel), 1.0f);
    EXPECT_EQ(list.getDirection(panel), 0);
}

TEST_F(UIAnimations, SlidesRestOneUnitBeyondTheEdge)
{
    struct Case {
        int32_t type;
        float edge;  // the hidden node's edge coordinate facing the screen
    };
    const Case cases[] = {{UIAnimList::SlideLeft, -1}, {UIAnimList::SlideRight, 401},
                          {UIAnimList::SlideTop, -1},  {UIAnimList::SlideBottom, 301}};
    for (const Case& c : cases) {
        // add ignores a node that is still registered, so without clearing, later cases would keep
        // the first slide type.
        list.clear();
        panel->x = 20;
        panel->y = 10;
        list.add(panel, c.type, true, 0);
        const f::Vector3 p = panel->getWorldPosition();
        // Indexed by the type value, 1 to 4. Half the panel's 100 by 60 size turns its centre into
        // an edge: hidden on the left, the centre is at -51 and the right edge at -51 + 50 = -1.
        const float edges[] = {0, p.x + 50, p.x - 50, p.y + 30, p.y - 30};
        EXPECT_FLOAT_EQ(edges[c.type], c.edge) << c.type;
        list.play(panel, true, 0);
        for (int i = 0; i < 14; ++i) {
            list.update(1.0f / 60.0f);
        }
        EXPECT_FLOAT_EQ(panel->x, 20) << c.type;
        EXPECT_FLOAT_EQ(panel->y, 10) << c.type;
    }
}

TEST_F(UIAnimations, HideWithResultRemovesTheEntryAndTheStateFromTheMiddle)
{
    host.stack = {3, 7, 9};
    list.add(panel, UIAnimList::SlideLeft, false, 0);
    list.hideWithResult(panel, 7);
    for (int i = 0; i < 14; ++i) {
        list.update(1.0f / 60.0f);
    }
    EXPECT_EQ(host.stack, (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"remove 7"}));
    EXPECT_EQ(panel->x, 20.0f);  // put back at rest when removed
    list.update(1.0f / 60.0f);
    EXPECT_FALSE(list.contains(panel));

    list.add(panel, UIAnimList::Fade, false, 0);
    // With 7 gone, 9 is the top of the stack, so the host sees a pop instead of a removal from the
    // middle.
    list.hideWithResult(panel, 9);
    for (int i = 0; i < 14; ++i) {
        list.update(1.0f / 60.0f);
    }
    EXPECT_EQ(host.calls.back(), "pop");
}

TEST_F(UIAnimations, DelaysStartsAtTheEndAndRegistrationRules)
{
    list.add(panel, UIAnimList::Fade, true, 0);
    list.add(panel, UIAnimList::SlideLeft, true, 0);  // ignored: still registered
    list.play(panel, true, -0.5f);  // 0.1 s of delay
    // Half of 0.2 s is 0.1 s, and six frames just use that up, so the panel must still be fully
    // transparent.
    for (int i = 0; i < 6; ++i) {
        list.update(1.0f / 60.0f);
    }
    EXPECT_EQ(panel->a, 0.0f);
    list.play(panel, true, 1.0f);
    list.update(1.0f / 60.0f);
    EXPECT_EQ(list.getVisibility(panel), 1.0f);  // eased to the end value
    list.update(1.0f / 60.0f);
    EXPECT_EQ(panel->scale, 1.0f);

    list.remove(panel, false);
    list.add(panel, UIAnimList::SlideTop, false, 0);  // taken back before the erase
    list.update(1.0f / 60.0f);
    EXPECT_TRUE(list.contains(panel));
    EXPECT_EQ(list.size(), 1u);
    // The root was not added: an unregistered node reports direction 2 and visibility 0, and play
    // returns null for it.
    EXPECT_EQ(list.getDirection(&root), 2);
    EXPECT_EQ(list.getVisibility(&root), 0.0f);
    EXPECT_EQ(list.play(&root, true, 0), nullptr);
    EXPECT_EQ(list.add(nullptr, 0, false, 0), nullptr);

    // A deleted node leaves the list at once.
    panel->scheduleRemove(true, UINode::DeleteTree);
    // The node is freed here, so panel must not be used afterwards; the update below runs the list
    // without it.
    UINode::processDeferred();
    EXPECT_EQ(list.size(), 0u);
    list.update(1.0f / 60.0f);
}

TEST_F(UIAnimations, PulseItemsCheckTheirIndexAndHeight)
{
    f::UIPulse pulse(2);
    EXPECT_FLOAT_EQ(pulse.setItem(0, panel, -1, -1, -1, 1, 28), (60.0f + 28) / 60);
    // A pulse made for two items takes indices 0 and 1; both 2 and -1 give 0 as the refused
    // result.
    EXPECT_EQ(pulse.setItem(2, panel, 0, 0, 0, 0, 28), 0.0f);
    EXPECT_EQ(pulse.setItem(-1, panel, 0, 0, 0, 0, 28), 0.0f);
    UINode flat;
    EXPECT_FLOAT_EQ(pulse.setItem(1, &flat, -1, -1, 0, -1, 28), 1.2f);
    EXPECT_EQ(pulse.item(1)->values[2], 0);
    const float before = panel->scale;
    // Setting an item does not start it: a whole second of updating leaves the scale alone.
    pulse.update(1.0f);
    EXPECT_EQ(panel->scale, before);
    panel->scheduleRemove(true, UINode::DeleteTree);
    UINode::processDeferred();
    EXPECT_EQ(pulse.item(0)->node, nullptr);
}

}  // namespace
