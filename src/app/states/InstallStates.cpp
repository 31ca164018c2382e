#include "app/states/InstallStates.h"

#include "app/fight/StateProtoFootball.h"

namespace kv {

void installAppStates()
{
    // One registration call per module of states, in any order: each swaps
    // only its own ids.
    registerFightStates();
}

}  // namespace kv
