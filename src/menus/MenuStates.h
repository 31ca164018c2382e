#pragma once

#include <cstdint>
#include <vector>

namespace f {
class StateI;
}

namespace kv {

// The states the menus build, by id (the hub 0, the name entry 4, the wait
// screen 35, the shop confirmation 26, received gems and gold 24, missing
// gold 52, the card upgrade 2, the social reminder 61, the cheats 49); null
// for any other id.
f::StateI* makeMenuState(int32_t id, const char* className);
// The ids makeMenuState answers.
const std::vector<int32_t>& menuStateIds();

}  // namespace kv
