#pragma once

namespace kv {

// Swaps the registry's stand-ins for every state the client has built. Called
// once before the states are created; each module adds its own registration.
void installAppStates();

}  // namespace kv
