#include "app/states/InstallStates.h"

#include "app/flow/FlowStates.h"

namespace kv {

void installAppStates()
{
    // One registration call per module of states, in any order: each swaps
    // only its own ids.
    registerFlowStates();
}

}  // namespace kv
