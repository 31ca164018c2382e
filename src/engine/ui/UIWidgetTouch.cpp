// Touch and update behaviour of the widgets (drawing lives with each widget).
#include <algorithm>
#include <cmath>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIReadableText.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITextLayout.h"
#include "engine/ui/UIWidgets.h"

namespace f {

namespace {

// The press growth that adds 8 units to the longer side; none for a node
// without size (no division by zero).
float uiWidgetPressGrowth(const UINode& node)
{
    // A node of 40 by 100 grows by 108 / 100 = 1.08, so its longer side gains 8 units and its
    // shorter one 3.2.
    const float m = std::max(node.w, node.h);
    return m > 0.0f ? (m + 8.0f) / m : 1.0f;
}

constexpr float kUiTwoPi = 6.28318530718f;

}  // namespace

// ---- Text ----------------------------------------------------------------

float UINodeItemText::getTextWidth() const
{
    // The width at rest: neither the press growth nor the scale of the node's frame goes into it,
    // so a pressed text is drawn wider than this value says.
    if (textDef == nullptr || textDef->font == nullptr) {
        return 0.0f;
    }
    float sx = textDef->scale[0];
    float sy = textDef->scale[1];
    Ui::makeReadable(*textDef->font, sx, sy);
    return textDef->font->measureText(text.c_str(), sx, sy);
}

bool UINodeItemText::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    // Only the glyph scale changes, which draw() multiplies in; the node's own scale is left
    // alone.
    pressScale = 1.1f;
    return true;
}

bool UINodeItemText::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    pressScale = 1.0f;
    return true;
}

bool UINodeItemText::touchMove(int32_t, float, float, float, float, float) { return true; }

// ---- 3-grid ----------------------------------------------------------------

bool UINodeItem3Grid::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    // A node with NoPressScale still reports its touches but keeps its size. touchUp() tests the
    // same flag before it resets the scale.
    if ((flags & NoPressScale) == 0) {
        setScale(uiWidgetPressGrowth(*this));
    }
    return true;
}

bool UINodeItem3Grid::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    if ((flags & NoPressScale) == 0) {
        setScale(1.0f);
    }
    return true;
}

bool UINodeItem3Grid::touchMove(int32_t, float, float, float, float, float) { return true; }

// ---- 9-grid ----------------------------------------------------------------

void UINodeItem9Grid::update(float dt) { scale += (targetScale - scale) * (1.0f - std::pow(0.0001f, dt)); }

bool UINodeItem9Grid::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    if ((flags & NoPressScale) == 0) {
        setScale(uiWidgetPressGrowth(*this));
    }
    return true;
}

bool UINodeItem9Grid::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    // Reset without looking at NoPressScale, so a flag set during the press cannot leave the grid
    // enlarged.
    setScale(1.0f);
    return true;
}

bool UINodeItem9Grid::touchMove(int32_t, float, float, float, float, float) { return true; }

// A cancelled press only shrinks back. The listener hears nothing, so it is not mistaken for a
// completed tap.
bool UINodeItem9Grid::touchCancel(int32_t, float, float)
{
    setScale(1.0f);
    return true;
}

// ---- Progress bar ------------------------------------------------------------

bool UINodeItemProgressBar::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    if ((flags & NoPressScale) == 0) {
        setScale(uiWidgetPressGrowth(*this));
    }
    return true;
}

bool UINodeItemProgressBar::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    if ((flags & NoPressScale) == 0) {
        setScale(1.0f);
    }
    return true;
}

bool UINodeItemProgressBar::touchMove(int32_t, float, float, float, float, float) { return true; }

// ---- Sprite ----------------------------------------------------------------

bool UINodeItemSprite::touchDown(int32_t, float, float, float)
{
    // draw() clears this mark for a sprite without a picture or with an alpha of 0, so an
    // invisible sprite does not react.
    if (drawn == 0) {
        return false;
    }
    notifyListener(UIFunctorBase::Down);
    // Sprites grow by a fixed tenth and not by the 8 units used for the grids.
    setScale(1.1f);
    return true;
}

bool UINodeItemSprite::touchUp(int32_t, float, float)
{
    if (drawn == 0) {
        return false;
    }
    notifyListener(UIFunctorBase::Up);
    setScale(1.0f);
    return true;
}

bool UINodeItemSprite::touchMove(int32_t, float, float, float, float, float) { return true; }

bool UINodeItemSprite::touchCancel(int32_t, float, float)
{
    if (drawn != 0) {
        setScale(1.0f);
    }
    return true;
}

void UINodeItemSprite::update(float dt)
{
    UINode::update(dt);
    // The mask effect's angle runs backwards by one radian per second and is wrapped after a full
    // turn, so it does not lose precision over time: -6.3 becomes about -0.017. One turn is added
    // per update, which is enough as long as dt stays below a full turn.
    if ((flags & 0x1000) != 0) {
        effectVector[0] -= dt;
        if (effectVector[0] < -kUiTwoPi) {
            effectVector[0] += kUiTwoPi;
        }
    }
}

// ---- Slider ----------------------------------------------------------------

bool UINodeItemSlider::hitTest(UIPoint point, UIPoint centre) const
{
    // Besides answering the test, this records whether the handle itself was hit, although the
    // method is const. touchDown() can set captured but does not clear it, so the mark is reset
    // here.
    const float m = std::min(w, h);
    const float handleX = centre.x + (w - m) * (value - 0.5f);
    if (std::fabs(point.x - handleX) < m * 0.5f && std::fabs(point.y - centre.y) < m * 0.5f) {
        captured = 1;
        return true;
    }
    // A hit on the track beside the handle still counts as a hit, but without the capture the
    // moves that follow change nothing.
    captured = 0;
    return UINode::hitTest(point, centre);
}

bool UINodeItemSlider::touchDown(int32_t, float px, float, float)
{
    dragDistance = 0;
    labelTimer = 1.0f;
    const float m = std::min(w, h);
    const float handleOffset = (w - m) * (value - 0.5f);
    // Distance between the finger and the handle's centre, kept for the whole drag so that the
    // handle does not jump to the finger. With the node at 100, the handle in the middle and the
    // finger at 110, it is 10.
    grabOffset = (px - getWorldPosition().x) - handleOffset;
    if (std::fabs(grabOffset) < m * 0.5f) {
        captured = 1;
    }
    if (captured != 0) {
        notifyListener(UIFunctorBase::Down);
    }
    return true;
}

bool UINodeItemSlider::touchUp(int32_t, float, float)
{
    // captured is left as it is here; the next hitTest() sets it anew.
    if (captured != 0) {
        notifyListener(UIFunctorBase::Up);
    }
    return true;
}

bool UINodeItemSlider::touchMove(int32_t touchId, float px, float, float dx, float, float)
{
    if (captured == 0) {
        return true;
    }
    labelTimer = 1.0f;
    const float m = std::min(w, h);
    const float travel = w - m;
    // A slider no longer than it is high has no track to follow.
    const float candidate = travel > 0.0f ? (px - grabOffset - getWorldPosition().x) / travel + 0.5f : value;
    if (std::isfinite(candidate)) {
        // The distance adds up over the moves, and the handle follows only once the sum passes
        // 0.05. Three moves that each lie 0.02 away reach 0.06 and release it, while the tremble
        // of a resting finger is held back for a while.
        dragDistance += std::fabs(candidate - value);
        // Touch id 1 does not follow the finger but nudges the value by 0.0001 per move, in the
        // direction of dx.
        if (touchId == 1) {
            value += dx > 0.0f ? 0.0001f : -0.0001f;
        } else if (dragDistance > 0.05f) {
            value = candidate;
        }
    }
    const float range = maximum - minimum;
    // snap is given in the slider's own units and turned into a share of the range: a snap of 2 on
    // 0 to 10 is 0.2, and 0.57 drops to 0.4. The tests for zero avoid dividing by an empty range
    // and taking a remainder by 0.
    if (snap != 0.0f && range != 0.0f) {
        const float step = snap / range;
        value -= std::fmod(value, step);
    }
    value = std::clamp(value, 0.0f, 1.0f);
    // Sent for every captured move, even if the value stayed the same. It comes before the bound
    // variable is written, so during the call that variable still holds the previous value.
    notifyListener(UIFunctorBase::Move);
    if (boundValue != nullptr) {
        *boundValue = getValue();
    }
    return true;
}

// ---- Check box ---------------------------------------------------------------

bool UINodeItemCheckBox::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    return true;
}

bool UINodeItemCheckBox::touchUp(int32_t, float, float)
{
    // Switches between 0 and 1 before the listener is told, so the listener already reads the new
    // state.
    checked = 1 - checked;
    notifyListener(UIFunctorBase::Up);
    return true;
}

bool UINodeItemCheckBox::touchMove(int32_t, float, float, float, float, float) { return true; }

// ---- Scroll bar --------------------------------------------------------------

float UINodeItemScrollBar::thumbLength() const
{
    // The thumb takes the share of the bar that the visible part has of the content: 200 of 800
    // gives 50. Content of 2000 would give 20 and is raised to 48 to stay easy to grab. The result
    // can exceed h, so callers have to check for that.
    const float t = contentLength > 0.0f ? h / contentLength * h : h;
    return std::max(t, 48.0f);
}

void UINodeItemScrollBar::notifyPosition()
{
    if (listener != nullptr) {
        // The listener gets the position cut to a whole number, while the bar itself keeps the
        // fraction.
        listener->invoke(this, static_cast<int32_t>(position), nullptr);
    }
}

bool UINodeItemScrollBar::touchDown(int32_t, float, float py, float)
{
    pressed = 1;
    const float length = contentLength;
    const float t = thumbLength();
    // A full or overfull bar (L <= h or T >= h) has nowhere to move to.
    if (length != h && h - t > 0.0f && length - h > 0.0f) {
        // The position that would centre the thumb under the finger. With a bar of 200, a thumb of
        // 50 and content of 800, a touch in the middle gives (100 - 25) / 150 * 600 = 300.
        const float target = ((py + h * 0.5f) - getWorldPosition().y - t * 0.5f) / (h - t) * (length - h);
        // The jump is converted back to bar units and made only if the finger is at least half a
        // thumb away from the thumb's centre. From position 300, a target of 340 is only 10 units
        // off against 25, so the thumb stays and can be dragged.
        if (std::fabs(target - position) * (h - t) / (length - h) >= t * 0.5f) {
            position = target;
            notifyPosition();
        }
    }
    return true;
}

bool UINodeItemScrollBar::touchMove(int32_t, float, float, float, float dy, float)
{
    const float t = thumbLength();
    // Content that fits gives a thumb at least as long as the bar, so this test stops the drag as
    // well as the division by zero. In the example of 200, 50 and 800, one unit of finger movement
    // scrolls 4 units.
    if (h - t > 0.0f) {
        position += (contentLength - h) / (h - t) * dy;
        notifyPosition();
    }
    return true;
}

bool UINodeItemScrollBar::touchUp(int32_t, float, float)
{
    pressed = 0;
    return true;
}

// ---- Filler ----------------------------------------------------------------

bool UINodeItemFiller::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    return true;
}

bool UINodeItemFiller::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    return true;
}

bool UINodeItemFiller::touchMove(int32_t, float, float, float, float, float) { return true; }

// ---- Scrolling container -------------------------------------------------------

// The UI's y grows downwards, the scroll's offset grows as the list moves up:
// a finger moving up by d scrolls the list down by d, and the children are
// drawn and hit d higher.
bool UINodeItemScrolling::touchDown(int32_t, float px, float py, float)
{
    drag.begin(px, py);
    notifyListener(UIFunctorBase::Down);
    return true;
}

bool UINodeItemScrolling::touchMove(int32_t, float px, float py, float, float dy, float)
{
    // Only the finger's place is noted here; the list itself moves in update().
    drag.currentX = px;
    drag.currentY = py;
    // Half of the old speed is kept, which smooths uneven moves. A steady dy of -10 gives 10, 15,
    // 17.5 and approaches 20.
    velocity = velocity * 0.5f - dy;
    return true;
}

bool UINodeItemScrolling::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    // The distance dragged becomes part of the resting position: a start at 300 and a smoothed end
    // at 260 add 40. This must come before clear(), which ends the drag these points belong to.
    position += drag.startY - drag.smoothY;
    drag.clear();
    return true;
}

void UINodeItemScrolling::update(float dt)
{
    if (drag.update(dt)) {
        notifyListener(UIFunctorBase::Cancel);
    }
    // The scroll step gets a copy with its y values negated, so that an upward finger counts as
    // positive. The member keeps its signs because touchUp() computes with them.
    UIScrollDrag upward = drag;
    upward.startY = -drag.startY;
    upward.currentY = -drag.currentY;
    upward.smoothY = -drag.smoothY;
    UIScroll::step(contentLength, position, offset, velocity, upward, dt, h);
}

// ---- Dynamic text and text area ------------------------------------------------

bool UINodeItemTextDynamic::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    return true;
}

bool UINodeItemTextDynamic::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    return true;
}

bool UINodeItemTextDynamic::touchMove(int32_t, float, float, float, float, float) { return true; }

bool UINodeItemTextArea::touchDown(int32_t, float, float, float)
{
    notifyListener(UIFunctorBase::Down);
    return true;
}

bool UINodeItemTextArea::touchUp(int32_t, float, float)
{
    notifyListener(UIFunctorBase::Up);
    return true;
}

bool UINodeItemTextArea::touchMove(int32_t, float, float, float, float, float) { return true; }

float UINodeItemTextArea::setText(const std::string& value)
{
    // Layout files write tags; they are always converted (a text without
    // tags passes unchanged).
    text = Ui::parseRichText(value);
    // Emptied before the early returns, so a text area without a font keeps no lines from its
    // former text and draw() has nothing to show.
    lines.clear();
    if (textDef == nullptr) {
        layoutSize[0] = layoutSize[1] = 0;
        return 0.0f;
    }
    BitmapFont* font = textDef->font;
    if (font == nullptr) {
        layoutSize[0] = layoutSize[1] = 0;
        return 0.0f;
    }
    // The scale is stored with the lines because their breaks and widths hold only for it, and
    // draw() starts from the same values.
    laidScale[0] = textDef->scale[0];
    laidScale[1] = textDef->scale[1];
    Ui::makeReadable(*font, laidScale[0], laidScale[1]);
    const Size2 size = layoutTextArea(*font, text, laidScale[0], laidScale[1], w, lines);
    layoutSize[0] = size.w;
    layoutSize[1] = size.h;
    // The width w is given and the height follows from the text, so the node's own height changes
    // with each successful layout.
    h = size.h;
    return size.w;
}

}  // namespace f
