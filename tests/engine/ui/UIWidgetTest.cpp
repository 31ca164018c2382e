// Widget behaviour: press feedback, sliders, check boxes, scroll bars,
// scrolling containers and lists, driven through their touch entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/ui/UIInput.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIScroll.h"
#include "engine/ui/UIWidgets.h"
#include "support/ui/RecordingUIHost.h"
#include "support/ui/TestListProvider.h"

namespace {

using f::UINode;

// Base fixture: place() hangs a widget on a root centred on the screen, and the tests then call
// its touch and update methods directly or go through UIInput, which finds the node under the
// pixel. A placed node keeps its default position unless the test moves it, so its world position
// is the screen's centre. Listeners record event numbers: for a pressed widget 0 is the press, 2
// the release and 3 a cancel, while scroll bars and lists send positions or item numbers instead.
class UIWidgetBehaviour : public uitest::UITest {
protected:
    // A screen root (centred on the 400 x 300 screen) holding node at (0, 0).
    template <class T>
    T* place(T* node, float w, float h, uint32_t flags = UINode::Touchable)
    {
        node->w = w;
        node->h = h;
        // The flags are assigned, not added: a caller that passes its own must repeat Touchable if
        // the widget is to be touched.
        node->flags = flags;
        root->addChild(node);
        return node;
    }
    void SetUp() override
    {
        uitest::UITest::SetUp();
        root = new UINode();
        root->setName("4294967295");
    }
    void TearDown() override
    {
        // The tree goes before the base fixture is torn down, the reverse of the order in SetUp.
        delete root;
        uitest::UITest::TearDown();
    }
    UINode* root = nullptr;
};

// The pressed scale is 1 + 8 / longer side: 8 / 100 gives 1.08, 8 / 200 gives 1.04, and the 40 x
// 80 bar takes its height, 8 / 80, for 1.1. A node without a size must skip the division, and
// NoPressScale keeps the scale at 1 while the press and release are still reported.
TEST_F(UIWidgetBehaviour, PressGrowthAddsEightUnitsToTheLongerSide)
{
    struct Case {
        int32_t type;
        float w, h;
        uint32_t extraFlags;
        float pressed;
    } cases[] = {
        {3, 100, 40, 0, 1.08f},  // 9-grid
        {2, 200, 40, 0, 1.04f},  // 3-grid
        {13, 40, 80, 0, 1.1f},   // progress bar, taller than wide
        {3, 0, 0, 0, 1.0f},      // no size: no growth, no division by zero
        {2, 200, 40, UINode::NoPressScale, 1.0f},
    };
    for (const Case& c : cases) {
        UINode* node = place(UINode::create(c.type), c.w, c.h, UINode::Touchable | c.extraFlags);
        auto* listener = new uitest::CountingListener();
        node->setListener(listener);
        node->touchDown(0, 0, 0, 1);
        EXPECT_FLOAT_EQ(node->scale, c.pressed) << node->getTypeName() << " " << c.w << "x" << c.h;
        EXPECT_TRUE(std::isfinite(node->scale));
        node->touchUp(0, 0, 0);
        EXPECT_FLOAT_EQ(node->scale, 1.0f);
        EXPECT_EQ(listener->events, (std::vector<int32_t>{0, 2}));
    }
}

TEST_F(UIWidgetBehaviour, NineGridEasesTowardsItsTargetAndACancelReleasesIt)
{
    auto* grid = place(new f::UINodeItem9Grid(), 100, 40, UINode::Touchable | UINode::AnimatedScale);
    grid->touchDown(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(grid->targetScale, 1.08f);
    grid->update(0.5f);
    EXPECT_NEAR(grid->scale, 1.0f + 0.08f * (1.0f - std::pow(0.0001f, 0.5f)), 1e-5f);
    grid->touchCancel(0, 0, 0);
    EXPECT_FLOAT_EQ(grid->targetScale, 1.0f);
}

// A sprite takes touches only once its drawn mark is set. Until then the press goes to the filler
// behind it, although the sprite was added later and lies on top, and the sprite's own touchUp
// returns false.
TEST_F(UIWidgetBehaviour, AnUndrawnSpriteLetsTouchesFallThroughToTheNodeBehind)
{
    auto* behind = place(new f::UINodeItemFiller(), 100, 100);
    auto* behindListener = new uitest::CountingListener();
    behind->setListener(behindListener);
    auto* sprite = place(new f::UINodeItemSprite(), 50, 50);  // no atlas: never drawn
    auto* spriteListener = new uitest::CountingListener();
    sprite->setListener(spriteListener);
    const f::Vector3 c = sprite->getWorldPosition();
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), false, 1));
    EXPECT_EQ(UINode::capturedNode, behind);
    EXPECT_TRUE(spriteListener->events.empty());
    EXPECT_EQ(behindListener->events, (std::vector<int32_t>{0}));
    EXPECT_FALSE(sprite->touchUp(0, c.x, c.y));

    // Set by hand, since no frame is drawn here. The sprite now captures the finger and grows to
    // 1.1; the eight-unit rule would give 1 + 8 / 50 = 1.16 for this size, so sprites do not
    // follow it.
    sprite->drawn = 1;
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), false, 1));
    EXPECT_EQ(UINode::capturedNode, sprite);
    EXPECT_FLOAT_EQ(sprite->scale, 1.1f);
    kv::UIInput::touchUp(0, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y));
    EXPECT_EQ(spriteListener->events, (std::vector<int32_t>{0, 2}));
    EXPECT_FLOAT_EQ(sprite->scale, 1.0f);
}

// The angle falls by one radian per second: 0.1 s takes -6.2 to -6.3, which is past a full turn of
// -6.2832, so one turn is added back and about -0.0168 remains. The wrap keeps the overshoot
// instead of restarting at 0.
TEST_F(UIWidgetBehaviour, TurningSpriteEffectWrapsAfterAFullTurn)
{
    auto* sprite = place(new f::UINodeItemSprite(), 10, 10, 0x1000);
    sprite->effectVector[0] = -6.2f;
    sprite->update(0.1f);
    EXPECT_NEAR(sprite->effectVector[0], -6.3f + 6.28318530718f, 1e-4f);
}

// A 120 x 20 slider: the handle travels 100 units; value 0.5 puts it at the centre.
class UISliderDrag : public UIWidgetBehaviour {
protected:
    // The handle is as wide as the slider is high, which leaves 120 - 20 = 100 units of travel, so
    // one unit of finger movement is 0.01 of value. The field value is this 0 to 1 fraction, while
    // getValue() and setValue() work in minimum to maximum.
    void SetUp() override
    {
        UIWidgetBehaviour::SetUp();
        slider = place(new f::UINodeItemSlider(), 120, 20);
        centreX = slider->getWorldPosition().x;
        slider->boundValue = &bound;
    }
    // Touches the handle's middle wherever the value has put it, so set the limits and the value
    // before calling this.
    void grabHandle() { ASSERT_TRUE(slider->touchDown(0, centreX + (slider->value - 0.5f) * 100, 0, 1)); }
    f::UINodeItemSlider* slider = nullptr;
    float centreX = 0;
    // Starts outside the slider's range, so a value that was never written through shows up.
    float bound = -1;
};

// With a range of 0 to 10 each unit of drag is worth 0.1. The loop asks only that every result is
// whole and reaches the bound float; the last move fixes the direction of the snap: 27 units give
// 0.77, or 7.7, which becomes 7 where rounding to the nearest would give 8.
TEST_F(UISliderDrag, SnapKeepsWholeNumbersAndTheBoundFloatFollows)
{
    slider->minimum = 0;
    slider->maximum = 10;
    slider->snap = 1;
    slider->setValue(5);
    grabHandle();
    ASSERT_EQ(slider->captured, 1);
    for (float dx : {7.0f, 13.0f, 21.0f, -36.0f}) {
        slider->touchMove(0, centreX + dx, 0, dx, 0, 1);
        const float v = slider->getValue();
        EXPECT_NEAR(v, std::round(v), 1e-4f) << dx;
        EXPECT_FLOAT_EQ(bound, v);
    }
    slider->touchMove(0, centreX + 27, 0, 1, 0, 1);
    EXPECT_NEAR(slider->getValue(), 7.0f, 1e-4f);  // 7.7 rounded down
}

// A candidate only 0.02 from the current value is held back for two moves and accepted on the
// third, so a trembling finger does not shift the slider.
TEST_F(UISliderDrag, SmallMovesWaitForTheDeadZoneAndASecondFingerNudges)
{
    slider->snap = 0;
    grabHandle();
    for (int i = 1; i <= 3; ++i) {
        slider->touchMove(0, centreX + 2, 0, 2, 0, 1);  // candidate 0.52
        EXPECT_FLOAT_EQ(slider->value, i < 3 ? 0.5f : 0.52f) << "move " << i;
    }
    // The second finger works by the direction of its move, not by its place: at 50 units right of
    // centre it adds just 0.0001, and the opposite move takes that away again.
    slider->touchMove(1, centreX + 50, 0, 3, 0, 1);
    EXPECT_NEAR(slider->value, 0.5201f, 1e-6f);
    slider->touchMove(1, centreX - 50, 0, -3, 0, 1);
    EXPECT_NEAR(slider->value, 0.52f, 1e-6f);
}

TEST_F(UISliderDrag, ATouchOnTheTrackMovesNothingAndDegenerateSlidersStayFinite)
{
    slider->touchDown(0, centreX + 40, 0, 1);  // far from the handle
    EXPECT_EQ(slider->captured, 0);
    slider->touchMove(0, centreX + 50, 0, 10, 0, 1);
    EXPECT_FLOAT_EQ(slider->value, 0.5f);

    // Width equals height, so the travel is 0, and equal limits make the range 0 as well: both
    // would be divisors. Four moves are sent because a small change is accepted only on the third.
    auto* square = place(new f::UINodeItemSlider(), 20, 20);  // no track to travel
    square->minimum = square->maximum = 3;
    square->setValue(3);
    square->touchDown(0, square->getWorldPosition().x, 0, 1);
    for (int i = 0; i < 4; ++i) {
        square->touchMove(0, square->getWorldPosition().x + 30, 0, 30, 0, 1);
    }
    EXPECT_TRUE(std::isfinite(square->value));
    EXPECT_TRUE(std::isfinite(square->getValue()));
}

// The box changes on the release, not on the press, so each full tap flips it once.
TEST_F(UIWidgetBehaviour, CheckBoxTogglesOnEachRelease)
{
    auto* box = place(new f::UINodeItemCheckBox(), 24, 24);
    auto* listener = new uitest::CountingListener();
    box->setListener(listener);
    for (int expected : {1, 0}) {
        box->touchDown(0, 0, 0, 1);
        box->touchUp(0, 0, 0);
        EXPECT_EQ(box->checked, expected);
    }
    EXPECT_EQ(listener->events, (std::vector<int32_t>{0, 2, 0, 2}));
    EXPECT_FLOAT_EQ(box->scale, 1.0f);  // no press feedback
}

// The thumb is 48 long in a 200-unit bar, so it travels 152 units while the position covers 1000 -
// 200 = 800. One unit of drag therefore moves the content by 800 / 152, and 15.2 units move it by
// 80, from 800 to 720. The listener receives the new position as its event number, and a touch
// that changes nothing sends no event.
TEST_F(UIWidgetBehaviour, ScrollBarJumpsToFarTapsAndFollowsDrags)
{
    auto* bar = place(new f::UINodeItemScrollBar(), 10, 200);
    bar->contentLength = 1000;  // thumb 48 (200 / 1000 x 200 = 40 is too short)
    EXPECT_FLOAT_EQ(bar->thumbLength(), 48.0f);
    auto* listener = new uitest::CountingListener();
    bar->setListener(listener);
    // The world position is the bar's centre, so its top lies half the height, 100 units, above.
    const float top = bar->getWorldPosition().y - 100;
    // At position 0 the thumb covers 0 to 48 and its centre is at 24.
    bar->touchDown(0, 0, top + 24, 1);  // on the thumb (its top part): stays
    EXPECT_FLOAT_EQ(bar->position, 0.0f);
    EXPECT_TRUE(listener->events.empty());
    bar->touchUp(0, 0, 0);
    // A tap at the bottom end: the thumb centre goes under the finger.
    bar->touchDown(0, 0, top + 176, 1);
    EXPECT_NEAR(bar->position, 800.0f, 0.01f);
    bar->touchMove(0, 0, 0, 0, -15.2f, 1);
    EXPECT_NEAR(bar->position, 800.0f - 800.0f / 152.0f * 15.2f, 0.01f);
    EXPECT_EQ(listener->events, (std::vector<int32_t>{800, 720}));

    auto* full = place(new f::UINodeItemScrollBar(), 10, 600);
    // Content as long as the bar leaves both the thumb's travel and the scroll range at 0, so the
    // drag must not divide by either.
    full->contentLength = 600;
    EXPECT_FLOAT_EQ(full->thumbLength(), 600.0f);
    full->touchDown(0, 0, 500, 1);
    full->touchMove(0, 0, 0, 0, 30, 1);
    EXPECT_FLOAT_EQ(full->position, 0.0f);
}

// Past 15 units the touch becomes a scroll and the listener gets one cancel (3), so the press does
// not end as a tap. The five updates show that it is not sent again on each frame.
TEST_F(UIWidgetBehaviour, ScrollDragStartsOnceBeyondFifteenUnits)
{
    for (float travel : {10.0f, 20.0f}) {
        auto* box = place(new f::UINodeItemScrolling(), 100, 600);
        box->contentLength = 2000;
        auto* listener = new uitest::CountingListener();
        box->setListener(listener);
        box->touchDown(0, 0, 100, 1);
        box->touchMove(0, 0, 100 - travel, 0, -travel, 1);
        for (int i = 0; i < 5; ++i) {
            box->update(1.0f / 60.0f);
        }
        const auto cancels = std::count(listener->events.begin(), listener->events.end(), 3);
        EXPECT_EQ(cancels, travel > 15.0f ? 1 : 0) << travel;
    }
}

// The end of the scroll range is content less view. 500 in a view of 600 leaves no range, so not
// even a 200-unit pull shows; 2000 in 600 gives an end of 1400. The field position is where the
// content rests, offset is where it is shown.
TEST_F(UIWidgetBehaviour, ShortContentNeverScrollsAndPulledContentSpringsBack)
{
    auto* small = place(new f::UINodeItemScrolling(), 100, 600);
    small->contentLength = 500;
    small->touchDown(0, 0, 100, 1);
    small->touchMove(0, 0, 300, 0, 200, 1);
    for (int i = 0; i < 30; ++i) {
        small->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(small->offset, 0.0f);
    }

    // Resting 100 above the top: a third of it shows, the rest returns by
    // 20 % per update.
    auto* box = place(new f::UINodeItemScrolling(), 100, 600);
    box->contentLength = 2000;
    box->position = -100;
    box->update(1.0f / 60.0f);
    // The offset comes from the position before it springs back: -100 x 0.33 = -33, where the new
    // position of -80 would have given -26.4.
    EXPECT_NEAR(box->offset, -33.0f, 1e-3f);
    EXPECT_NEAR(box->position, -80.0f, 1e-3f);
    box->update(1.0f / 60.0f);
    EXPECT_NEAR(box->position, -64.0f, 1e-3f);

    // A finger pulling 100 beyond the end shows a third of it.
    f::UIScrollDrag drag;
    drag.begin(0, 0);
    // Both the finger's place and its smoothed follower are set, so the full pull of 100 counts in
    // a single step. In the drag record a larger y pulls towards the end, whereas on a widget the
    // finger does that by moving up the screen.
    drag.currentY = drag.smoothY = 100;
    float position = 1400, offset = 0, velocity = 0;
    f::UIScroll::step(2000, position, offset, velocity, drag, 1.0f / 60.0f, 600);
    EXPECT_NEAR(offset, 1400.0f + 33.0f, 1e-3f);
    EXPECT_FLOAT_EQ(position, 1400.0f);  // not past the end at rest
}

// The UI's y grows downwards: a finger dragged up scrolls down the list (its
// lower items come up into view), and taps then find the items where they
// are drawn.
TEST_F(UIWidgetBehaviour, AFingerDraggedUpBringsTheLowerItemsUp)
{
    auto* box = place(new f::UINodeItemScrolling(), 100, 100);
    box->contentLength = 400;
    auto* item = new UINode();
    item->w = 80;
    item->h = 40;
    // The child's y is counted from the box's centre: the view ends at 50 and the item starts at
    // 120 - 20 = 100.
    item->y = 120;  // below the view, at rest
    item->flags = UINode::Touchable;
    box->addChild(item);
    const f::Vector3 c = box->getWorldPosition();
    const int32_t x = static_cast<int32_t>(c.x);
    const int32_t y = static_cast<int32_t>(c.y);
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, x, y + 40, false, 1));
    // The finger lands 40 below the centre, inside the view but clear of the item, so the box
    // itself takes the touch.
    EXPECT_EQ(UINode::capturedNode, box);
    for (int step = 1; step <= 10; ++step) {
        kv::UIInput::touchMove(0, x, y + 40 - 10 * step, 0, -10, 1);
        box->update(1.0f / 60.0f);
    }
    // The finger is still down but no longer moving; these frames let the shown offset catch up
    // with its 100 units of travel.
    for (int i = 0; i < 60; ++i) {
        box->update(1.0f / 60.0f);
    }
    EXPECT_GT(box->offset, 60.0f);
    kv::UIInput::touchUp(0, x, y - 60);
    // Four seconds let the speed left at the release run out. The position must then stay within
    // 400 - 100 = 300.
    for (int i = 0; i < 240; ++i) {
        box->update(1.0f / 60.0f);
    }
    EXPECT_GT(box->position, 90.0f);
    EXPECT_LE(box->position, 300.0f);
    // The item is hit where it is drawn, its rest y less the scroll.
    const int32_t shown = static_cast<int32_t>(c.y + 120.0f - box->position);
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, x, shown, false, 1));
    EXPECT_EQ(UINode::capturedNode, item);
    kv::UIInput::touchUp(0, x, shown);
}

// The velocity is in units per update and is added whole, not multiplied by dt: 100 becomes 112 in
// the first step. Only the slowing depends on time: 0.05^0.25 is about 0.473, so 12 drops to about
// 5.67, which is what the second step adds.
TEST_F(UIWidgetBehaviour, FlungContentKeepsFivePercentOfItsSpeedPerSecond)
{
    float position = 100, offset = 0, velocity = 12;
    const f::UIScrollDrag idle;
    const float dt = 0.25f;
    f::UIScroll::step(5000, position, offset, velocity, idle, dt, 600);
    EXPECT_FLOAT_EQ(position, 112.0f);
    const float v1 = 12.0f * std::pow(0.05f, dt);
    EXPECT_NEAR(velocity, v1, 1e-5f);
    f::UIScroll::step(5000, position, offset, velocity, idle, dt, 600);
    EXPECT_NEAR(position, 112.0f + v1, 1e-4f);
    EXPECT_NEAR(offset, position, 1e-4f);
}

// ---- List ------------------------------------------------------------------

class UIListRows : public UIWidgetBehaviour {
protected:
    // Most list tests give touches relative to the list's corner, while world positions and
    // layoutRows() use its centre; left and top convert between the two.
    void SetUp() override
    {
        UIWidgetBehaviour::SetUp();
        list = place(new f::UINodeItemList(), 300, 300);
        listener = new uitest::CountingListener();
        list->setListener(listener);
        const f::Vector3 c = list->getWorldPosition();
        left = c.x - 150;
        top = c.y - 150;
    }
    // One frame's row layout (heights from the provider), as a draw does.
    void frame()
    {
        const float white[4] = {1, 1, 1, 1};
        // The last argument chooses between measuring and drawing: with false the rows are only
        // laid out.
        list->layoutRows(left + 150, top + 150, 1, white, false);
    }
    // A press and release on one spot. The rows are laid out first because hits are looked up by
    // their heights. The velocity is set after the press, so it is the speed the release sees, and
    // moving the host's clock between the two makes the holding time.
    void tap(float lx, float ly, int64_t heldMs, float velocity)
    {
        frame();
        list->touchDown(0, left + lx, top + ly, 1);
        list->velocity = velocity;
        host.ms += heldMs;
        list->touchUp(0, left + lx, top + ly);
    }
    f::UINodeItemList* list = nullptr;
    uitest::CountingListener* listener = nullptr;
    float left = 0, top = 0;
};

// Three rows of 50 with gaps of 2 take about 156 of the 300 units, so the only resting scroll is 0
// and any other value is overscroll in full.
TEST_F(UIListRows, OverscrollOfShortContentEqualsTheScroll)
{
    uitest::FixedRowProvider rows(50);
    list->setProvider(&rows, 3, 1, false);
    const float white[4] = {1, 1, 1, 1};
    for (float scroll : {0.0f, 20.0f, -10.0f}) {
        list->scroll = scroll;
        list->layoutRows(200, 150, 1, white, false);
        EXPECT_FLOAT_EQ(list->overscroll, scroll);
    }
    // Released at scroll 20, the list springs back towards 0.
    list->scroll = 20;
    // A fresh layout is needed before stepping, as overscroll still holds -10 from the loop's last
    // pass. One step then returns a fifth of the 20, leaving 16.
    list->layoutRows(200, 150, 1, white, false);
    list->stepScroll(false);
    EXPECT_FLOAT_EQ(list->scroll, 16.0f);
    list->stepScroll(true);  // a held finger keeps it
    EXPECT_FLOAT_EQ(list->scroll, 16.0f);
}

// Each row takes 102 units with its gap, and the view covers 230 to 530 of the content. Row 1 ends
// at 202 and row 6 starts at 612, so rows 2 to 5 show, the first and last of them only in part. A
// cell is placed by its centre, hence the + 50.
TEST_F(UIListRows, OnlyVisibleRowsAreDrawnAndHeightsAskedEachFrame)
{
    uitest::FixedRowProvider rows(100);
    list->setProvider(&rows, 50, 1, false);
    list->scroll = 230;  // rows 2..5 show
    const float white[4] = {1, 1, 1, 1};
    list->layoutRows(200, 150, 1, white, true);
    std::vector<int32_t> drawn;
    for (const auto& cell : rows.drawn) {
        drawn.push_back(cell.index);
    }
    EXPECT_EQ(drawn, (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(rows.drawn.front().y, top + 2 * 102 - 230 + 50);
    EXPECT_FLOAT_EQ(rows.drawn.front().w, 298.0f);
}

// A click needs a finger that has not moved, and then either a slow list (speed 4 passes after 10
// ms) or a long enough hold (at speed 12, 60 ms passes and 30 does not). The event number is the
// item: y 60 lies in row 1, which starts at 52. The pressed item is cleared whether or not the tap
// clicked.
TEST_F(UIListRows, ATapClicksOnlyWhenTheListIsSlowOrHeldStill)
{
    uitest::FixedRowProvider rows(50);
    list->setProvider(&rows, 3, 1, false);
    struct Case {
        int64_t heldMs;
        float velocity;
        bool moved;
        bool clicks;
    } cases[] = {{30, 12, false, false}, {60, 12, false, true}, {10, 4, false, true}, {60, 0, true, false}};
    for (const Case& c : cases) {
        listener->events.clear();
        host.fingerMoved = c.moved;
        tap(10, 60, c.heldMs, c.velocity);
        EXPECT_EQ(listener->events, c.clicks ? std::vector<int32_t>{1} : std::vector<int32_t>{})
            << c.heldMs << " ms at " << c.velocity;
        EXPECT_EQ(list->pressedItem, f::UINodeItemList::NO_ITEM);
    }
}

TEST_F(UIListRows, RowAndColumnHits)
{
    list->setProvider(nullptr, 10, 1, false);
    // Without a provider no layout fills in the heights, so they are written by hand.
    for (float& h : list->rowHeights) {
        h = 50;
    }
    EXPECT_EQ(list->itemAt(10, 10), 0);
    EXPECT_EQ(list->itemAt(10, 52), 0);  // the gap belongs to the row above
    EXPECT_EQ(list->itemAt(10, 53), 1);
    EXPECT_EQ(list->itemAt(10, 10 * 52 + 1), f::UINodeItemList::NO_ITEM);  // below the last row
    list->touchReach = 20;
    // The reach is counted from the row's top: 21 units into row 1 is beyond 20, although the row
    // is 50 high.
    EXPECT_EQ(list->itemAt(10, 52 + 21), f::UINodeItemList::NO_ITEM);
    list->touchReach = 9999999.0f;

    struct Case {
        int32_t columns;
        float width, lx;
        int32_t item;
    } cases[] = {
        {3, 300, 250, 2},
        {7, 300, 299, 6},  // the right edge stays in its row
        {7, 5, 3, 6},      // narrower than its columns: no division by zero
        {3, 300, 0, 0},
    };
    // y 10 lies in the first row, so the item number is the column. For 3 columns in 300 units,
    // 250 falls in the third, item 2. With 7 columns in 5 units the answer is the last column, 6,
    // not the 4 that exact proportions would give.
    for (const Case& c : cases) {
        list->w = c.width;
        list->setProvider(nullptr, 20, c.columns, false);
        EXPECT_EQ(list->itemAt(c.lx, 10), c.item) << c.columns << " columns, lx " << c.lx;
    }
}

// The three rows end near 156, so a tap at 200 hits none, yet the listener is still told, with
// NO_ITEM. When the provider takes the touch, the list neither reports the tap nor scrolls with
// the drag.
TEST_F(UIListRows, BelowTheLastRowReportsNoItemAndTheProviderMayTakeTouches)
{
    uitest::FixedRowProvider rows(50);
    list->setProvider(&rows, 3, 1, false);
    tap(10, 200, 100, 0);
    EXPECT_EQ(listener->events, (std::vector<int32_t>{f::UINodeItemList::NO_ITEM}));

    listener->events.clear();
    rows.takeTouches = true;
    tap(10, 10, 100, 0);
    list->touchMove(0, left, top, 0, 30, 1);
    EXPECT_TRUE(listener->events.empty());
    EXPECT_FLOAT_EQ(list->scroll, 0.0f);
}

// The velocity keeps the finger's sign and the scroll the opposite one: a move of -40 adds 40 to
// the scroll and leaves a velocity of half the move, -20. Beyond an end a move counts for a third,
// so 30 units take -1 to about -11. A locked list ignores moves, and a cancel reports -1.
TEST_F(UIListRows, DragsScrollAndResistPastTheEnds)
{
    uitest::FixedRowProvider rows(100);
    list->setProvider(&rows, 20, 1, false);
    list->touchDown(0, left + 10, top + 10, 1);
    list->touchMove(0, left + 10, top - 30, 0, -40, 1);
    EXPECT_FLOAT_EQ(list->scroll, 40.0f);
    EXPECT_FLOAT_EQ(list->velocity, -20.0f);
    list->scroll = -1;
    list->touchMove(0, left + 10, top, 0, 30, 1);
    EXPECT_NEAR(list->scroll, -1.0f - 30 * 0.333f, 1e-4f);
    list->locked = 1;
    list->touchMove(0, left + 10, top, 0, 30, 1);
    EXPECT_NEAR(list->scroll, -1.0f - 30 * 0.333f, 1e-4f);
    list->touchCancel(0, 0, 0);
    EXPECT_EQ(listener->events.back(), -1);
}

// A player's session through the pixel entry points: drag a slider, tick a
// box, fling a list, pull a container past its end.
TEST_F(UIWidgetBehaviour, ScriptedTouchesThroughTheInput)
{
    // Gives a node's centre in the whole pixels that UIInput takes. The widgets below are set
    // apart on the screen so that each touch can find only the one meant.
    auto at = [](UINode* n, float dx = 0, float dy = 0) {
        const f::Vector3 c = n->getWorldPosition();
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(c.x + dx), static_cast<int32_t>(c.y + dy)};
    };
    float volume = -1;
    auto* slider = place(new f::UINodeItemSlider(), 120, 20);
    slider->y = -100;
    slider->snap = 0;
    slider->boundValue = &volume;
    auto [sx, sy] = at(slider);
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, sx, sy, false, 1));
    EXPECT_EQ(UINode::capturedNode, slider);
    for (int step = 1; step <= 5; ++step) {
        kv::UIInput::touchMove(0, sx + 6 * step, sy, 6, 0, 1);
    }
    kv::UIInput::touchUp(0, sx + 30, sy);
    // Five moves of 6 make 30 of the 100 units of travel: 0.5 + 0.3.
    EXPECT_NEAR(slider->value, 0.8f, 1e-4f);
    EXPECT_NEAR(volume, 0.8f, 1e-4f);

    auto* box = place(new f::UINodeItemCheckBox(), 24, 24);
    box->x = -150;
    auto [bx, by] = at(box);
    kv::UIInput::touchDown(root, 0, bx, by, false, 1);
    kv::UIInput::touchUp(0, bx, by);
    EXPECT_EQ(box->checked, 1);

    auto* list = place(new f::UINodeItemList(), 100, 100);
    list->x = 120;
    uitest::FixedRowProvider rows(40);
    list->setProvider(&rows, 30, 1, false);
    const float white[4] = {1, 1, 1, 1};
    const f::Vector3 lc = list->getWorldPosition();
    // Stands in for a drawn frame, so the rows have their heights before the finger comes down.
    list->layoutRows(lc.x, lc.y, 1, white, false);
    auto [lx, ly] = at(list);
    kv::UIInput::touchDown(root, 0, lx, ly, false, 1);
    for (int i = 0; i < 3; ++i) {
        host.ms += 16;
        kv::UIInput::touchMove(0, lx, ly - 20 * (i + 1), 0, -20, 1);
    }
    host.ms += 16;
    kv::UIInput::touchUp(0, lx, ly - 60);
    EXPECT_LT(list->velocity, -5.0f);  // still flying (content moving up): no click
    const float released = list->scroll;
    // After the release the list moves on by its own speed; each frame steps the scroll and then
    // lays the rows out, which renews the overscroll for the next step.
    for (int frame = 0; frame < 10; ++frame) {
        list->stepScroll(false);
        list->layoutRows(lc.x, lc.y, 1, white, false);
    }
    EXPECT_GT(list->scroll, released + 40.0f);

    auto* box2 = place(new f::UINodeItemScrolling(), 100, 100);
    box2->y = 100;
    box2->contentLength = 300;
    box2->position = 200;  // at its end
    auto [cx, cy] = at(box2);
    // The UI's y grows downwards: a finger moving up pulls beyond the end.
    kv::UIInput::touchDown(root, 0, cx, cy, false, 1);
    // The finger ends 60 above the centre, outside the 100-unit box, but the captured node keeps
    // receiving it. A third of the pull, about 20, should show beyond the end at 200, well short
    // of the 260 a rigid drag would give.
    kv::UIInput::touchMove(0, cx, cy - 60, 0, -60, 1);
    for (int i = 0; i < 60; ++i) {
        box2->update(1.0f / 60.0f);
    }
    EXPECT_LT(box2->offset, 200.0f + 60.0f);  // elastic beyond the end
    EXPECT_GT(box2->offset, 200.0f);
    kv::UIInput::touchUp(0, cx, cy - 60);
    for (int i = 0; i < 120; ++i) {
        box2->update(1.0f / 60.0f);
    }
    EXPECT_NEAR(box2->offset, 200.0f, 1.0f);  // sprung back to the end
}

}  // namespace
