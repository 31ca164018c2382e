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
// Where the deck tab's first collection card is now (the pointer follows it
// while the list moves); false without the deck tab.
bool hubDeckCardPoint(float at[2]);
// The end of the tutorial on the hub: the free and crown chests' tips and
// the social badge.
void showTutorialEndOnHub();

}  // namespace kv
