#pragma once

#include <cstdint>

namespace f {
class UINode;
}

namespace kv {

// The node of that name under the root a registered state hands to the
// state machine (the hub, card info, game results and battle screens hand
// theirs); null, with a report, when there is no such state or node.
f::UINode* findNodeInGameState(const char* name, int32_t stateId);

// Shows the localised text of that fixed index for 4 s as the speech
// bubble of the battle's current speaker (through the UI host's hook, which
// the battle visuals set).
void showIngameHintText(int32_t textIndex);

}  // namespace kv
