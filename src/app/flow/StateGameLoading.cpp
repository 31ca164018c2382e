/*
 * Runs a small step machine behind a black screen while the client moves between home, replay and
 * battle. The mode lives in a file variable, so callers can set it before the state is pushed, and
 * update() then advances it by at most one step per call. Several paths meet in mode 4, which asks
 * for home, and mode 7, which waits for it.
 */
#include "app/flow/StateGameLoading.h"

#include "app/flow/FlowServices.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/states/StateRegistry.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {

// Starts at 8, a mode in which update() does nothing.
int32_t g_loadingMode = 8;

}  // namespace

void StateGameLoading::setMode(int32_t mode) { g_loadingMode = mode; }
int32_t StateGameLoading::mode() { return g_loadingMode; }
// The player is told, as when a replay's start is refused; the loading
// screen then goes home, back to the tab the replay was asked from.
void StateGameLoading::failReplay()
{
    // Leaves the wait of mode 2, which would otherwise last as long as no data came.
    g_loadingMode = 4;
    ToastRequest toast;
    toast.text = "Fraxle replay not available";
    screenServices().showToast(toast);
}

void StateGameLoading::enter(bool)
{
    flowServices().reportActiveState("Loading");
    if (f::g_gfxState != nullptr) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        f::g_gfxState->setClearColor(black);
    }
}

void StateGameLoading::update(float)
{
    // The steps change the state stack, so they wait until a running transition is over.
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    FlowServices& services = flowServices();
    switch (g_loadingMode) {
        case 0:
            StateGameMatchMake::stopHomeLogic();
            g_loadingMode = 8;
            break;
        case 1: {
            // Everything between the hub and the top goes, then the top pops.
            const int32_t hub = f::StateMachine::findInStack(StateIdMain);
            if (hub >= 0) {
                // Starts just below the top and walks down, so a removal does not shift the
                // entries still to be visited. Without a hub in the stack nothing is dropped here.
                for (int32_t at = f::StateMachine::stackCount() - 2; at > hub; --at) {
                    f::StateMachine::removeFromStack(f::StateMachine::stackId(at), false);
                }
            }
            f::StateMachine::removeFromStack(ResultsId, false);
            f::StateMachine::requestPop();
            g_loadingMode = 8;
            break;
        }
        case 2:
            // No data yet leaves the mode at 2, and the next frame looks again.
            if (ReplayDataStore::length() >= 1) {
                services.setClientState(3);
                services.startReplayBattle(ReplayDataStore::data());
                g_loadingMode = 4;
            }
            break;
        case 3:
            f::StateMachine::removeFromStack(ResultsId, false);
            f::StateMachine::removeFromStack(BattleScreenId, false);
            g_loadingMode = 4;
            break;
        case 4:
            services.sendGoHome();
            g_loadingMode = 7;
            break;
        case 5:
            services.startTrainingBattle();
            g_loadingMode = 6;
            break;
        case 6:
            // The mode stays at 6, so a pop that was not accepted is asked for again next frame.
            f::StateMachine::requestPop();
            break;
        case 7:
            if (services.clientState() == 1) {
                f::StateMachine::requestPop();
                g_loadingMode = 8;
            } else if (!services.serverConnected()) {
                // The mode stays at 7, so this repeats each frame until the connection or the
                // client state changes.
                services.handleConnectionLost();
            }
            break;
        default:
            break;
    }
}

void StateGameLoading::render()
{
    // The cleared black frame is the whole screen.
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::Draw2D::end();
}

}  // namespace kv
