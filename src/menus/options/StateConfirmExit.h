#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

// The exit confirmation (48): YES ends the game as closing its window does,
// NO (or a tap outside) closes the panel. Nothing in the game pushes it; a
// shell that lets the player quit may.
class StateConfirmExit : public MenuState {
public:
    static constexpr int32_t Id = 48;

    StateConfirmExit();

private:
    void bindNodes() override;
    void onYes(f::UINode* sender, int32_t event, void* extra);
    void onNo(f::UINode* sender, int32_t event, void* extra);
};

}  // namespace kv
