#pragma once

#include <cstdint>

namespace f {
class UINode;
}

namespace kv {

// Runs the menu tutorial guide on the real hub: reads the hub, the deck tab
// and the home, opens and closes the tutorial bubble.
// Every frame with the home's next tutorial step.
void runHubGuide(int32_t step);
// The play button's hook: true when the guide took the tap.
bool hubGuidePlayTapped(int32_t step);
// Where a hub hint of the bubble points (UI units): its node when it has one.
// False for a hint that is not the hub's.
bool hubHintTarget(int32_t category, int32_t step, f::UINode*& node, float at[2]);

}  // namespace kv
