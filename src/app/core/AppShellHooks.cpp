#include "app/core/AppShellHooks.h"

#include <sstream>
#include <string>

#include "menus/misc/Support.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/state/StateMachine.h"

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
#include "online/social/LoginProviders.h"
#include "online/social/SocialService.h"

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
    // Web views are placed in the view's points.
    f::g_screenMetrics.viewWidthPoints = metrics.pointWidth;
    f::g_screenMetrics.viewHeightPoints = metrics.pointHeight;
}

void AppShellHooks::onSystemAlertButton(int value) { SystemAlerts::onButton(value); }

void AppShellHooks::openSupport(int faqSection) { kv::openSupport(std::to_string(faqSection), nullptr); }

bool parseDebugPush(const std::string& text, int32_t& state, int32_t& flag, std::string& reason)
{
    std::istringstream in(text);
    std::string verb;
    in >> verb;
    if (verb != "push") {
        reason = "unknown debug command '" + verb + "' (push STATE [FLAG], facebook-sign-in ID)";
        return false;
    }
    long long id = -1;
    long long mode = 1;
    if (!(in >> id) || id < 0 || id >= StateCount) {
        reason = "push takes a state id from 0 to " + std::to_string(StateCount - 1);
        return false;
    }
    if (!(in >> mode)) {
        mode = 1;
        in.clear();
    } else if (mode < 0 || mode > 2) {
        reason = "push takes a flag from 0 to 2";
        return false;
    }
    std::string rest;
    if (in >> rest) {
        reason = "push takes STATE [FLAG], not '" + text + "'";
        return false;
    }
    state = static_cast<int32_t>(id);
    flag = static_cast<int32_t>(mode);
    return true;
}

bool parseDebugFacebookSignIn(const std::string& text, std::string& user, std::string& reason)
{
    std::istringstream in(text);
    std::string verb;
    std::string rest;
    in >> verb >> user;
    if (verb != "facebook-sign-in") {
        reason = "unknown debug command '" + verb + "' (push STATE [FLAG], facebook-sign-in ID)";
        return false;
    }
    constexpr size_t kLongestId = 64;
    const bool plain = !user.empty() && user.size() <= kLongestId &&
                       user.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_.") ==
                           std::string::npos;
    if (!plain || (in >> rest)) {
        reason = "facebook-sign-in takes one id (letters, digits, '-', '_', '.'; at most 64)";
        return false;
    }
    return true;
}

void AppShellHooks::onDebugCommand(const std::string& text)
{
#if KV_DEBUG_COMMANDS
    int32_t state = 0;
    int32_t flag = 1;
    std::string reason;
    std::string user;
    if (parseDebugPush(text, state, flag, reason) && f::StateMachine::getState(state) != nullptr) {
        f::StateMachine::push(state, flag);
    } else if (parseDebugFacebookSignIn(text, user, reason)) {
        // As a tap on a Facebook button with this account picked on the
        // stand-in's sign-in page; a signed-in provider signs out first.
        setFacebookStandInUser(user);
        if (LoginProviders::getState(LoginProviders::kFacebook) == Login::Provider::StateConnected) {
            LoginProviders::logout(LoginProviders::kFacebook);
        }
        LoginProviders::connect(LoginProviders::kFacebook, true);
    }
#else
    (void)text;
#endif
}

}  // namespace kv
