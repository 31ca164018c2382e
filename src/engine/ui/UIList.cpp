/*
 * Draws and scrolls a list of rows, in one or more columns, that a provider measures and paints.
 * In a draw, stepScroll first moves the scroll position using the overscroll of the previous
 * layout, then layoutRows places the rows, stores their heights and works out overscroll anew.
 * Touches change scroll and velocity between draws, and itemAt turns a touch point into an item
 * from the stored heights. The provider sees down, move and up first and can keep them from the
 * list.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIWidgets.h"

namespace f {

void UINodeItemList::copyFrom(const UINode& other)
{
    UINode::copyFrom(other);
    if (const auto* o = dynamic_cast<const UINodeItemList*>(&other)) {
        itemCount = o->itemCount;
        pressedItem = o->pressedItem;
        selectedItem = o->selectedItem;
        provider = o->provider;
        scroll = o->scroll;
        velocity = o->velocity;
        lastTouchTime = o->lastTouchTime;
        rowHeights = o->rowHeights;
        overscroll = o->overscroll;
        std::memcpy(rowColour, o->rowColour, sizeof rowColour);
        std::memcpy(highlightColour, o->highlightColour, sizeof highlightColour);
        columns = o->columns;
    }
}

// Starts the list afresh. columns is at least 1 because widths are divided by it, and 200 stands
// in as the row height until a layout asks the provider.
void UINodeItemList::setProvider(Provider* p, int32_t count, int32_t columnCount, bool backgrounds)
{
    provider = p;
    itemCount = std::max(count, 0);
    columns = std::max(columnCount, 1);
    rowBackgrounds = backgrounds ? 1 : 0;
    rowHeights.assign(static_cast<size_t>(itemCount), 200.0f);
    scroll = velocity = overscroll = 0;
    pressedItem = NO_ITEM;
    selectedItem = -1;
}

void UINodeItemList::clearSelection()
{
    if (listener != nullptr) {
        listener->invoke(this, -1, nullptr);
    }
    pressedItem = NO_ITEM;
}

// While a finger is held, velocity just fades, since touchMove moves the rows itself. Released,
// the list glides. Pulled past the start and at rest, it goes back by a fifth per call, from -100
// to -80 to -64; past the end, by a fifth of overscroll.
void UINodeItemList::stepScroll(bool fingerDown)
{
    velocity *= 0.95f;
    if (fingerDown) {
        return;
    }
    scroll -= velocity;
    if (scroll < 0.0f) {
        velocity = 0;
        scroll *= 0.8f;
    } else if (overscroll >= 0.0f) {
        velocity = 0;
        scroll -= 0.2f * overscroll;
    }
}

// Walks the items from the first, so rows above the view are measured too, and stops at the first
// row that reaches the bottom. A row advances pen by the height of its last item, while itemAt
// reads that of its first, so items sharing a row need equal heights.
void UINodeItemList::layoutRows(float cx, float cy, float v, const float colour[4], bool drawCells)
{
    const UIPoint size = getSize();
    const float viewW = size.x * v;
    const float viewH = size.y * v;
    const float top = cy - viewH * 0.5f;
    float pen = top - scroll * v;
    const float topLimit = std::trunc(top);
    const float bottom = topLimit + viewH;
    const int32_t cols = std::max(columns, 1);
    const float cellW = viewW / static_cast<float>(cols);
    const float left = cx - viewW * 0.5f;
    const Color row{rowColour[0], rowColour[1], rowColour[2], rowColour[3] * colour[3]};
    const Color lit{highlightColour[0], highlightColour[1], highlightColour[2], highlightColour[3] * colour[3]};
    overscroll = 0;
    drawnBottom = top;
    float sum = 0;
    const int32_t n = std::min(itemCount, static_cast<int32_t>(rowHeights.size()));
    for (int32_t i = 0; i < n; ++i) {
        const float rowH = (provider != nullptr ? provider->getItemHeight(i) : 200.0f) * v;
        rowHeights[static_cast<size_t>(i)] = rowH;
        const int32_t c = i % cols;
        if (drawCells && pen + rowH > topLimit) {
            const Vector3 centre{left + (static_cast<float>(c) + 0.5f) * cellW, pen + rowH * 0.5f, 0.0f};
            const Size2 cell{cellW - gap, rowH};
            if (rowBackgrounds != 0) {
                Draw2D::drawRect(centre, cell, (i == pressedItem || i == selectedItem) ? lit : row);
            }
            if (provider != nullptr) {
                provider->drawItem(i, centre, cell, colour, i == pressedItem, v);
            }
            drawnBottom = std::max(drawnBottom, pen + rowH);
        }
        if (c == cols - 1 || i == n - 1) {
            pen += gap + rowH;
            sum += gap + rowH;
            if (pen >= bottom) {
                break;
            }
        }
    }
    // Positive when the rows end above the bottom of the view. A short list is excused its empty
    // space: with v 1, a view of 600 and rows of 500 at scroll 0, 100 - 100 gives 0; dragged up by
    // 20 it gives 20, and stepScroll pulls back.
    overscroll = (bottom - pen) + (sum < viewH ? sum - viewH : 0.0f);
}

void UINodeItemList::draw(Matrix4& matrix, const float colour[4])
{
    if (itemCount <= 0) {
        return;
    }
    const float v = matrix.m[0];
    const UIPoint size = getSize();
    const float viewW = size.x * v;
    const float viewH = size.y * v;
    const float cx = matrix.m[12];
    const float cy = matrix.m[13];
    if (g_gfxState == nullptr) {
        // No render state (a logic-only run): rows still move and lay out.
        stepScroll(uiHost().firstTouchHeld());
        layoutRows(cx, cy, v, colour, false);
        return;
    }
    if (clip != 0) {
        // A refused clip area skips the rest of the draw, so scrolling pauses as well.
        if (!g_gfxState->setScissor(static_cast<int32_t>(cx - viewW * 0.5f), static_cast<int32_t>(cy - viewH * 0.5f),
                                    static_cast<int32_t>(viewW), static_cast<int32_t>(viewH))) {
            return;
        }
    }
    stepScroll(uiHost().firstTouchHeld());
    layoutRows(cx, cy, v, colour, true);
    if (clip != 0) {
        g_gfxState->disableScissor();
    }
    // Unclipped, the rows show as far as they were drawn.
    const float shownBottom = clip != 0 ? cy + viewH * 0.5f : std::max(cy + viewH * 0.5f, drawnBottom);
    Ui::auditList(name, cx - viewW * 0.5f, cy - viewH * 0.5f, cx + viewW * 0.5f, shownBottom);
}

bool UINodeItemList::localPoint(float px, float py, float& lx, float& ly) const
{
    const Vector3 world = getWorldPosition();
    const UIPoint size = getSize();
    lx = px - world.x + size.x * 0.5f;
    ly = py - world.y + size.y * 0.5f;
    return true;
}

// Finds the row, then the column. With heights of 200, gap 10 and scroll 50, the first row ends at
// 160, so ly 170 lands in the second, provided touchReach is at least 10. With 7 items in 3
// columns, the middle cell of the last row would be item 7, which doesn't exist, so NO_ITEM is
// returned.
int32_t UINodeItemList::itemAt(float lx, float ly) const
{
    const int32_t cols = std::max(columns, 1);
    float r = -scroll;
    size_t found = rowHeights.size();
    for (size_t i = 0; i < rowHeights.size(); i += static_cast<size_t>(cols)) {
        const float rowBottom = rowHeights[i] + r + gap;
        if (ly <= rowBottom) {
            found = i;
            break;
        }
        r = rowBottom;
    }
    if (found >= rowHeights.size() || ly - r > touchReach) {
        return NO_ITEM;
    }
    // Columns of whole units; a tap on the right edge (or a list narrower
    // than its column count) stays in the last column of its row.
    const float columnWidth = std::trunc(getSize().x / static_cast<float>(cols));
    int32_t column = columnWidth > 0.0f ? static_cast<int32_t>(std::clamp(lx / columnWidth, 0.0f, 1e6f)) : cols - 1;
    column = std::min(column, cols - 1);
    const int64_t item = static_cast<int64_t>(found) + column;
    return item < itemCount ? static_cast<int32_t>(item) : NO_ITEM;
}

bool UINodeItemList::touchDown(int32_t touchId, float px, float py, float)
{
    if (provider != nullptr && provider->onTouchDown(touchId, px, py)) {
        return true;
    }
    float lx = 0, ly = 0;
    localPoint(px, py, lx, ly);
    if (ly < 0.0f) {
        return true;
    }
    velocity = 0;
    lastTouchTime = uiHost().milliseconds();
    pressedItem = itemAt(lx, ly);
    return true;
}

bool UINodeItemList::touchMove(int32_t touchId, float px, float py, float dx, float dy, float)
{
    if ((provider != nullptr && provider->onTouchMove(touchId, px, py, dx, dy)) || locked != 0) {
        return true;
    }
    // Left to itself, a steady drag of 10 per move brings velocity towards 20. It takes the full
    // dy; beyond either end the rows themselves follow by a third.
    velocity = velocity * 0.75f + dy * 0.5f;
    lastTouchTime = uiHost().milliseconds();
    if (scroll < -0.5f || overscroll > 0.0f) {
        dy *= 0.333f;
    }
    scroll -= dy;
    return true;
}

bool UINodeItemList::touchUp(int32_t touchId, float px, float py)
{
    if (provider != nullptr && provider->onTouchUp(touchId, px, py)) {
        return true;
    }
    float lx = 0, ly = 0;
    localPoint(px, py, lx, ly);
    // A finger that rested for more than 49 ms or moved slowly stops the list; otherwise velocity
    // is kept and the list glides on. The listener is told if the first touch hasn't moved, and
    // before pressedItem is cleared.
    if (ly >= 0.0f && (uiHost().milliseconds() - lastTouchTime > 49 || std::fabs(velocity) < 5.0f)) {
        velocity = 0;
        if (!uiHost().firstTouchMoved() && listener != nullptr) {
            listener->invoke(this, itemAt(lx, ly), nullptr);
        }
    }
    pressedItem = NO_ITEM;
    return true;
}

bool UINodeItemList::touchCancel(int32_t, float, float)
{
    clearSelection();
    return true;
}

bool UINodeItemList::keyDown(int32_t) { return true; }

bool UINodeItemList::keyUp(int32_t key)
{
    // Nothing limits scroll here; once no finger is down, stepScroll brings it back from beyond
    // either end.
    const float k = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
    if (key == 254) {
        scroll -= 64.0f / k;
    } else if (key == 255) {
        scroll += 64.0f / k;
    }
    return true;
}

}  // namespace f
