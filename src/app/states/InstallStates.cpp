#include "app/states/InstallStates.h"

#include "app/fight/StateProtoFootball.h"
#include "app/flow/FlowStates.h"
#include "app/results/StateGameResults.h"

namespace kv {

void installAppStates()
{
    // One registration call per module of states, in any order: each swaps
    // only its own ids.
    registerFightStates();
    registerFlowStates();
    registerResultsStates();
}

}  // namespace kv
