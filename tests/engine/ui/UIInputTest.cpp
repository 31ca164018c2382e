/*
 * Checks how a touch in screen pixels finds its node and what the node's listener hears of the
 * press, drag and release. The touch tests go through the static UIInput calls and read the
 * outcome from static fields of UINode and from the events the button's listener has stored. A
 * press sets the capture and the release clears it. Travel distance, screen transitions and state
 * roots come from the host double, so they are set on host before the call they should affect.
 */
#include <gtest/gtest.h>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIGameHooks.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using f::UINode;
using kv::UIInput;
using uitest::makeNode;

// A screen root (400 x 300 UI units) holding a button at (100, 100) of 80 x
// 40 and a panel at (300, 200) of 100 x 100 with a touchable child.
class UITouchInput : public uitest::UITest {
protected:
    void SetUp() override
    {
        uitest::UITest::SetUp();
        root = new UINode();
        root->setName("4294967295");
        // Positions count from the parent's centre, hence the subtraction of half the screen: 100
        // - 200 = -100 puts the button's centre at screen x 100, and it reaches from 60 to 140.
        button = makeNode(root, "BUTTON", 100 - 200, 100 - 150, 80, 40, UINode::Touchable | UINode::DragCancels);
        panel = makeNode(root, "PANEL", 300 - 200, 200 - 150, 100, 100, UINode::Touchable);
        inner = makeNode(panel, "INNER", 0, 0, 20, 20, UINode::Touchable);
        listener = new uitest::CountingListener();
        button->setListener(listener);
    }
    void TearDown() override
    {
        delete root;
        uitest::UITest::TearDown();
    }

    UINode* root = nullptr;
    UINode* button = nullptr;
    UINode* panel = nullptr;
    UINode* inner = nullptr;
    uitest::CountingListener* listener = nullptr;
};

TEST_F(UITouchInput, PixelsScaleToUnitsAndTheDeepestLastNodeWins)
{
    for (float scale : {1.0f, 2.0f}) {
        // The size in units stays 400 x 300: at scale 2 the screen is 200 x 150 pixels, and pixel
        // 50 lands on unit 100.
        f::setScreenSize(static_cast<int32_t>(400 / scale), static_cast<int32_t>(300 / scale), scale);
        const int32_t k = static_cast<int32_t>(scale);
        EXPECT_TRUE(UIInput::touchDown(root, 0, 100 / k, 100 / k, false, 1));
        EXPECT_EQ(UINode::capturedNode, button);
        EXPECT_EQ(UINode::lastTouchedNode, button);
        EXPECT_TRUE(UIInput::touchUp(0, 100 / k, 100 / k));
        EXPECT_EQ(UINode::capturedNode, nullptr);

        EXPECT_TRUE(UIInput::touchDown(root, 0, 300 / k, 200 / k, false, 1));
        EXPECT_EQ(UINode::capturedNode, inner);
        UIInput::touchUp(0, 300 / k, 200 / k);
        // The panel spans 250 to 350 across and 150 to 250 down, its child only 290 to 310 and 190
        // to 210, so this point is the panel's own.
        EXPECT_TRUE(UIInput::touchDown(root, 0, 340 / k, 240 / k, false, 1));
        EXPECT_EQ(UINode::capturedNode, panel);
        UIInput::touchUp(0, 0, 0);
        EXPECT_FALSE(UIInput::touchDown(root, 0, 10 / k, 290 / k, false, 1));
    }
    EXPECT_EQ(listener->events, (std::vector<int32_t>{0, 2, 0, 2}));
}

TEST_F(UITouchInput, FarDragsCancelOnlyOnDragCancelNodes)
{
    // 300 units: cancel on the button; 100: click; a node without the flag clicks.
    host.travel[0] = 300;
    UIInput::touchDown(root, 0, 100, 100, false, 1);
    UIInput::touchMove(0, 110, 100, 10, 0, 1);
    UIInput::touchUp(0, 400, 100);
    EXPECT_EQ(listener->events.back(), 3);
    EXPECT_EQ(UINode::lastTouchedNode, nullptr);
    EXPECT_EQ(button->scale, 1.0f);

    host.travel[0] = 100;
    UIInput::touchDown(root, 0, 100, 100, false, 1);
    // Releasing at x 200 is outside the button, whose right edge is 140, and still clicks: the
    // host's travel decides, not the end point.
    UIInput::touchUp(0, 200, 100);
    EXPECT_EQ(listener->events.back(), 2);
    EXPECT_EQ(UINode::lastTouchedNode, button);

    button->flags &= ~UINode::DragCancels;
    host.travel[0] = 300;
    UIInput::touchDown(root, 0, 100, 100, false, 1);
    UIInput::touchUp(0, 400, 100);
    // 0, 1, 3 are the press, move and cancel of the first drag; each 0, 2 is a press and click,
    // the last one with travel 300 but no DragCancels.
    EXPECT_EQ(listener->events, (std::vector<int32_t>{0, 1, 3, 0, 2, 0, 2}));
}

TEST_F(UITouchInput, TransitionsHiddenAndTransparentNodesTakeNothing)
{
    host.transitioning = true;
    EXPECT_FALSE(UIInput::touchDown(root, 0, 100, 100, false, 1));
    host.transitioning = false;
    UIInput::touchDown(root, 0, 100, 100, false, 1);
    host.transitioning = true;
    // A release during a transition is refused but still drops the capture, so no node stays held
    // afterwards.
    EXPECT_FALSE(UIInput::touchUp(0, 100, 100));
    EXPECT_EQ(UINode::capturedNode, nullptr);
    host.transitioning = false;

    panel->flags |= UINode::Hidden;
    EXPECT_FALSE(UIInput::touchDown(root, 0, 300, 200, false, 1));
    panel->flags &= ~UINode::Hidden;
    panel->a = 0;
    EXPECT_FALSE(UIInput::touchDown(root, 0, 300, 200, false, 1));
    panel->a = 1;
    // A child outside its parent's rectangle cannot be touched.
    inner->x = 80;
    // The child now spans 370 to 390, past the panel's right edge at 350, so x 380 hits the child
    // alone.
    EXPECT_FALSE(UIInput::touchDown(root, 0, 380, 200, false, 1));
    EXPECT_EQ(UINode::capturedNode, nullptr);
    EXPECT_FALSE(UIInput::touchMove(0, 380, 200, 0, 0, 1));
}

TEST_F(UITouchInput, AModalLayerTakesEveryTouchOnlyInItsOwnTree)
{
    UINode::modalLayer = panel;
    EXPECT_FALSE(UIInput::touchDown(root, 0, 100, 100, false, 1));
    EXPECT_TRUE(UIInput::touchDown(root, 0, 300, 200, false, 1));
    EXPECT_EQ(UINode::capturedNode, inner);
    UIInput::touchUp(0, 300, 200);

    UINode other;
    makeNode(&other, "X", 0, 0, 1000, 1000, UINode::Touchable);
    EXPECT_FALSE(UIInput::touchDown(&other, 0, 300, 200, false, 1));

    // Deleting the layer clears it.
    panel->scheduleRemove(true, UINode::DeleteTree);
    // The removal happens here; from now on panel and inner point to deleted nodes and must not be
    // used.
    UINode::processDeferred();
    EXPECT_EQ(UINode::modalLayer, nullptr);
    EXPECT_TRUE(UIInput::touchDown(root, 0, 100, 100, false, 1));
}

TEST_F(UITouchInput, UndrawnSpritesPassTheTouchAndCirclesNarrowIt)
{
    auto* sprite = new f::UINodeItemSprite();
    sprite->w = 40;
    sprite->h = 40;
    sprite->flags = UINode::Touchable | UINode::Circular;
    button->addChild(sprite);
    // Not drawn yet: the button under it takes the touch.
    EXPECT_TRUE(UIInput::touchDown(root, 0, 100, 100, false, 1));
    EXPECT_EQ(UINode::capturedNode, button);
    UIInput::touchUp(0, 100, 100);

    sprite->drawn = 1;
    EXPECT_TRUE(UIInput::touchDown(root, 0, 100, 100, false, 1));
    EXPECT_EQ(UINode::capturedNode, sprite);
    UIInput::touchUp(0, 100, 100);
    // The corner of its square lies outside its circle.
    EXPECT_TRUE(UIInput::touchDown(root, 0, 118, 118, false, 1));
    // 18 units right and down of the centre is within the square's half size of 20, but about 25.5
    // away, beyond the circle's radius of 20.
    EXPECT_EQ(UINode::capturedNode, button);
    UIInput::touchUp(0, 118, 118);
}

TEST_F(UITouchInput, StatesHandTheirRootsToTheHooks)
{
    host.roots[45] = root;
    EXPECT_EQ(kv::findNodeInGameState("INNER", 45), inner);
    EXPECT_EQ(kv::findNodeInGameState("INNER", 1), nullptr);
    EXPECT_EQ(kv::findNodeInGameState("NOPE", 45), nullptr);
    // Only the hub, card info, results and battle screens are looked in.
    for (const int32_t id : {0, 1, 28, 45, 2, 33, 44}) {
        // With a root for this id alone, a null for 2, 33 or 44 comes from the id being refused,
        // not from an absent root.
        host.roots.clear();
        host.roots[id] = root;
        const bool looked = id == 0 || id == 1 || id == 28 || id == 45;
        EXPECT_EQ(kv::findNodeInGameState("INNER", id), looked ? inner : nullptr) << id;
    }
    kv::showIngameHintText(-1);  // no such text: an empty bubble, shown for 4 s
    EXPECT_EQ(host.calls, (std::vector<std::string>{"speech  4.000000"}));
    EXPECT_TRUE(button->containsScreenPoint(100, 100));
    EXPECT_FALSE(button->containsScreenPoint(141, 100));
}

}  // namespace
