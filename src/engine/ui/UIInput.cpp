/*
 * Routes touches into a node tree: a press picks a node and captures it, and moves and the release
 * go to that node wherever the finger is. The capture is a static of UINode shared by all touch
 * ids, and a node deleted by its listener clears it, so it is checked again after a callback.
 */
#include "engine/ui/UIInput.h"

#include <vector>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UINode.h"

namespace kv {

namespace {

// Turns pixels into UI units: 300 px at scale 0.5 is 150. Without a positive scale, 1 keeps
// positions from collapsing to zero.
float uiInputScale() { return f::g_screenMetrics.uiScale > 0 ? f::g_screenMetrics.uiScale : 1.0f; }

}  // namespace

bool UIInput::touchDown(f::UINode* root, int32_t touchId, int32_t x, int32_t y, bool force, float pressure)
{
    f::UINode::lastTouchedNode = nullptr;
    if (f::uiHost().isTransitioning() && !force) {
        return false;
    }
    if (root == nullptr) {
        f::UINode::capturedNode = nullptr;
        return false;
    }
    const float k = uiInputScale();
    const f::UIPoint p{static_cast<float>(x) * k, static_cast<float>(y) * k};
    std::vector<f::UINode*> candidates;
    root->findTouchTarget(p, &candidates);
    // The winner may refuse (an undrawn sprite); the touch then goes to the
    // candidate before it.
    for (size_t i = candidates.size(); i-- > 0;) {
        f::UINode* node = candidates[i];
        f::UINode::capturedNode = node;
        if (node->touchDown(touchId, p.x, p.y, pressure)) {
            // The listener may have deleted the node.
            if (f::UINode::capturedNode == node) {
                // Set only while the capture still names this node; otherwise the pointer may be
                // dead, though the touch still counts as taken.
                f::UINode::lastTouchedNode = node;
            }
            return true;
        }
        if (f::UINode::capturedNode != node) {
            break;  // deleted or replaced while refusing
        }
    }
    f::UINode::capturedNode = nullptr;
    return false;
}

bool UIInput::touchUp(int32_t touchId, int32_t x, int32_t y)
{
    if (f::uiHost().isTransitioning()) {
        // A release during a transition drops the capture without calling the node's touchUp or
        // touchCancel.
        f::UINode::capturedNode = nullptr;
        return false;
    }
    f::UINode* node = f::UINode::capturedNode;
    if (node == nullptr) {
        return false;
    }
    const float k = uiInputScale();
    const float px = static_cast<float>(x) * k;
    const float py = static_cast<float>(y) * k;
    // Squared, to match the squared travel the host reports.
    const float limit = f::UINode::DRAG_CANCEL_DISTANCE * f::UINode::DRAG_CANCEL_DISTANCE;
    if ((node->flags & f::UINode::DragCancels) != 0 && f::uiHost().touchTravelSquared(touchId) > limit) {
        f::UINode::lastTouchedNode = nullptr;
        node->touchCancel(touchId, px, py);
    } else {
        f::UINode::lastTouchedNode = node;
        node->touchUp(touchId, px, py);
        // A listener that deleted the node cleared the reference; keep it so.
    }
    f::UINode::capturedNode = nullptr;
    return true;
}

bool UIInput::touchMove(int32_t touchId, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    f::UINode* node = f::UINode::capturedNode;
    if (node == nullptr) {
        return false;
    }
    const float k = uiInputScale();
    // The deltas are scaled like the position, so both reach the node in UI units.
    node->touchMove(touchId, static_cast<float>(x) * k, static_cast<float>(y) * k, static_cast<float>(dx) * k,
                    static_cast<float>(dy) * k, pressure);
    return true;
}

}  // namespace kv
