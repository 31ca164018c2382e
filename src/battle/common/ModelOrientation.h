#pragma once

#include <cstdint>

namespace kv {

// How a dragged model settles back: the first byte is set while a drag turns it.
struct ModelSettleState {
    uint8_t turned = 0;
    float t = 0.0f;
};

// A drag turns the model (unit quaternion x, y, z, w) by a about its own
// vertical axis and tilts it by b along the direction its forward axis points.
void turnModel(uint8_t& turned, float q[4], bool reset, float a, float b);
// One frame of easing back towards the identity, faster as t grows; exact
// identity once t reaches 1.
void settleModel(ModelSettleState& state, float q[4], float step);

} // namespace kv
