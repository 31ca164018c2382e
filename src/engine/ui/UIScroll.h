#pragma once

#include <cstdint>

namespace f {

// A finger dragging scrolled content: where it began, where it is, and a
// smoothed follower of it. Only y moves content.
struct UIScrollDrag {
    enum State : int32_t { Idle = 0, Touching = 1, Dragging = 2 };
    static constexpr float DRAG_START_DISTANCE = 15.0f;

    int32_t state = Idle;
    float startX = 0, startY = 0;
    float currentX = 0, currentY = 0;
    float smoothX = 0, smoothY = 0;

    void begin(float x, float y);
    // Smooths towards the finger; true once, when the finger has travelled
    // far enough to count as a drag.
    bool update(float dt);
    void clear() { *this = UIScrollDrag{}; }
};

// The inertial scroll step shared by scrolling containers.
namespace UIScroll {
// One update of content of length contentLength in a view of viewHeight:
// momentum when no finger holds it, the drag on top, elastic ends. Returns
// the offset shown.
float step(float contentLength, float& position, float& offset, float& velocity, const UIScrollDrag& drag, float dt,
           float viewHeight);
}  // namespace UIScroll

}  // namespace f
