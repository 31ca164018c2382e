/*
 * Hooks the start-up and match-flow states into the state registry through one factory that picks
 * the class by id, and gives the system alerts a handler. The enable flag is read only during
 * registration, so setFlowStatesEnabled() has to come before registerFlowStates() to take effect.
 */
#include "app/flow/FlowStates.h"

#include "app/flow/FlowServices.h"
#include "app/flow/StateGameLoading.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/flow/StateGamePreMatch.h"
#include "app/flow/StateLogin.h"
#include "app/save/LocalSave.h"
#include "app/server/ServerEvents.h"
#include "app/states/StateRegistry.h"

namespace kv {

namespace {

// The notice alert's answers; the other alerts' side effects go to the
// flow's services.
class FlowAlertHandler : public SystemAlerts::Handler {
public:
    void openNoticePage() override { flowServices().openNoticePage(); }
    void acceptNotice() override
    {
        localData().noticeAccepted = 1;
        // Saving comes after the flag is set, so that the written data includes the acceptance.
        saveLocalData();
    }
    void reportAnotherDeviceDisconnect() override
    {
        flowServices().reportEvent("Login from Another Device Disconnect", "");
    }
    void dropConnection() override { flowServices().dropConnection(); }
};

FlowAlertHandler g_flowAlertHandler;
bool g_flowStatesEnabled = true;

// A new state needs a case here and its id in the registration list; an id without a case yields
// null.
f::StateI* makeFlowState(int32_t id, const char*)
{
    switch (id) {
        case StateLogin::Id:
            return new StateLogin();
        case StateGameMatchMake::Id:
            return new StateGameMatchMake();
        case StateGameLoading::Id:
            return new StateGameLoading();
        case StateGamePreMatch::Id:
            return new StateGamePreMatch();
        default:
            return nullptr;
    }
}

}  // namespace

void registerFlowStates()
{
    for (int32_t id : {StateLogin::Id, StateGameMatchMake::Id, StateGameLoading::Id, StateGamePreMatch::Id}) {
        setStateFactory(id, g_flowStatesEnabled ? makeFlowState : nullptr);
    }
    // Installed whether or not the states are enabled.
    SystemAlerts::setHandler(&g_flowAlertHandler);
}

void setFlowStatesEnabled(bool enabled) { g_flowStatesEnabled = enabled; }

}  // namespace kv
