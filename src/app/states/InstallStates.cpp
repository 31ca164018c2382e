#include "app/states/InstallStates.h"

#include "app/fight/StateProtoFootball.h"
#include "app/flow/FlowStates.h"
#include "app/results/StateGameResults.h"
#include "app/results/TvReplaySeen.h"
#include "app/states/AppScreenServices.h"
#include "app/states/StateRegistry.h"
#include "menus/MenuStates.h"
#include "screens/WidgetGallery.h"
#include "screens/replays/ScreenReplays.h"

namespace kv {

void installAppStates()
{
    // One registration call per module of states, in any order: each swaps
    // only its own ids.
    registerFightStates();
    registerFlowStates();
    registerResultsStates();
    for (int32_t id : menuStateIds()) {
        setStateFactory(id, makeMenuState);
    }
#if KV_DEBUG_COMMANDS
    // The overlay widgets' gallery, opened by "debug push 41".
    setStateFactory(StateWidgetGallery::Id, [](int32_t, const char*) -> f::StateI* { return new StateWidgetGallery(); });
#endif
    setScreenServices(&appScreenServices());
    // A watched TV replay's results ask the replays tab for the seen command.
    setTvReplaySeenSink(&ScreenReplays::requestTvReplaySeen);
}

}  // namespace kv
