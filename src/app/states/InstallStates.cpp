#include "app/states/InstallStates.h"

#include "app/fight/StateProtoFootball.h"
#include "app/flow/FlowStates.h"
#include "app/results/StateGameResults.h"
#include "app/states/AppScreenServices.h"
#include "app/states/StateRegistry.h"
#include "menus/MenuStates.h"

namespace kv {

void installAppStates()
{
    // One registration call per module of states, in any order: each swaps
    // only its own ids.
    registerFightStates();
    registerFlowStates();
    registerResultsStates();
    for (int32_t id : MenuStateIds) {
        setStateFactory(id, makeMenuState);
    }
    setScreenServices(&appScreenServices());
}

}  // namespace kv
