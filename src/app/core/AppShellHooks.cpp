#include "app/core/AppShellHooks.h"

#include <string>

#include "menus/misc/Support.h"

#include "app/core/AppServices.h"
#include "app/data/ClientScreen.h"
#include "app/flow/FlowServices.h"
#include "app/save/LocalSave.h"
#include "app/server/ServerEvents.h"
#include "audio/Audio.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"
#include "logic/client/ClientLogic.h"

namespace kv {

void AppShellHooks::audioPause() { Audio::pause(); }
void AppShellHooks::audioResume() { Audio::resume(); }
bool AppShellHooks::hasStateMachine() { return f::StateMachine::isActive(); }

void AppShellHooks::topStatePause()
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->onPause();
    }
}

void AppShellHooks::topStateResume()
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->onResume();
    }
}

bool onRewardedVideoFinished()
{
    ClientLogic* logic = flowServices().clientLogic();
    return logic != nullptr && logic->boostChest() != 0;
}

void AppShellHooks::onRewardedVideoFinished() { kv::onRewardedVideoFinished(); }

void AppShellHooks::saveLocalData() { kv::saveLocalData(); }
void AppShellHooks::scheduleLocalNotifications() { appServices().scheduleLocalNotifications(); }
float AppShellHooks::uiScale() { return f::g_screenMetrics.uiScale; }

void AppShellHooks::updateScreenMetrics(const f::ViewMetrics& metrics)
{
    kv::updateScreenMetrics(metrics.pixelWidth, metrics.pixelHeight);
}

void AppShellHooks::onSystemAlertButton(int value) { SystemAlerts::onButton(value); }

void AppShellHooks::openSupport(int faqSection) { kv::openSupport(std::to_string(faqSection), nullptr); }

}  // namespace kv
