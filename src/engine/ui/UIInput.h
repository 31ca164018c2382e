#pragma once

#include <cstdint>

namespace f {
class UINode;
}

namespace kv {

// The three touch entry points a state forwards into its tree. Positions
// arrive in pixels and are multiplied by the UI scale.
class UIInput {
public:
    // True when a node took the touch. Nothing is taken while the state
    // machine is transitioning (unless force).
    static bool touchDown(f::UINode* root, int32_t touchId, int32_t x, int32_t y, bool force, float pressure);
    // Click, or cancel after a long drag on a node with the drag-cancel flag.
    static bool touchUp(int32_t touchId, int32_t x, int32_t y);
    static bool touchMove(int32_t touchId, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure);
};

}  // namespace kv
