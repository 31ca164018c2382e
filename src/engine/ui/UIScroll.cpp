/*
 * Turns finger movement into an eased drag and a scroll offset. UIScroll::step adds the follower's
 * travel since begin to position without storing it there.
 */
#include "engine/ui/UIScroll.h"

#include <cmath>

namespace f {

void UIScrollDrag::begin(float x, float y)
{
    startX = currentX = smoothX = x;
    startY = currentY = smoothY = y;
    state = Touching;
}

bool UIScrollDrag::update(float dt)
{
    // The power makes easing independent of frame rate: at dt 0.25 the follower covers 0.99 of the
    // gap.
    const float k = 1.0f - std::pow(0.0001f, 2.0f * dt);
    smoothX += (currentX - smoothX) * k;
    smoothY += (currentY - smoothY) * k;
    if (state == Touching && std::fabs(currentY - startY) > DRAG_START_DISTANCE) {
        state = Dragging;
        return true;
    }
    return false;
}

float UIScroll::step(float contentLength, float& position, float& offset, float& velocity, const UIScrollDrag& drag,
                     float dt, float viewHeight)
{
    const float m = contentLength - viewHeight;
    if (!(m >= 0.0f)) {
        position = 0;
        offset = 0;
        return offset;
    }
    if (drag.state == UIScrollDrag::Idle) {
        position += velocity;
    }
    velocity *= std::pow(0.05f, dt);
    offset = position + (drag.smoothY - drag.startY);
    if (offset < 0.0f) {
        // A 30 unit overshoot shows as 9.9, while position itself shrinks by a fifth per call
        // until it settles at the end.
        offset *= 0.33f;
        if (position < 0.0f) {
            position *= 0.8f;
        }
    } else if (offset > m) {
        offset = m + (offset - m) * 0.33f;
        if (position > m) {
            position = m + (position - m) * 0.8f;
        }
    }
    return offset;
}

}  // namespace f
