#pragma once

namespace kv {

// Swaps the stand-ins of the login (34), matchmaking (30), loading (29) and
// pre-match (31) states for the real ones, and answers the notice alert
// (accept saves the choice, the second button opens the notice page).
void registerFlowStates();
// Off: registerFlowStates leaves (and puts back) the stand-ins, for tests of
// the application's frame that follow recording states. On by default.
void setFlowStatesEnabled(bool enabled);

}  // namespace kv
