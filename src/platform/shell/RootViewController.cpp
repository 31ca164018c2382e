/*
 * Keeps the touch flags that the view reads and runs the life of a rewarded ad. The flags are
 * globals, so they outlast a controller until they are set again or reset. An ad goes from ready
 * to showing to finished, with a JSON record written at show and finish, and one ad can be showing
 * at a time. A completed or skipped ad is then reported through the shell hooks.
 */
#include "platform/shell/RootViewController.h"

#include "platform/device/DeviceProfile.h"
#include "platform/device/SystemVersion.h"
#include "platform/shell/ShellHooks.h"
#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

#include <cstdio>

namespace f {

namespace {

bool g_edgeGestureActive = false;
bool g_forceTouchAvailable = false;
RootViewController* g_currentController = nullptr;

const JsonLinesSink& adSink() {
    // Built on first use and shared by later calls.
    static const JsonLinesSink sink("ads.jsonl");
    return sink;
}

const char* adFinishStateName(AdFinishState state) {
    switch (state) {
    case AdFinishState::Completed: return "completed";
    case AdFinishState::Skipped: return "skipped";
    case AdFinishState::Error: return "error";
    }
    // Reached by a value outside the enumerators, which is then reported as an error.
    return "error";
}

}  // namespace

RootViewController::RootViewController() { g_currentController = this; }

RootViewController::~RootViewController() {
    // If a newer controller has registered itself, destroying the older one must not clear the
    // pointer to it.
    if (g_currentController == this)
        g_currentController = nullptr;
}

RootViewController* RootViewController::current() { return g_currentController; }

bool RootViewController::edgeGestureActive() { return g_edgeGestureActive; }
bool RootViewController::forceTouchAvailable() { return g_forceTouchAvailable; }

void RootViewController::resetFlags() {
    g_edgeGestureActive = false;
    g_forceTouchAvailable = false;
}

bool RootViewController::defersBottomEdge() {
    // The flag belongs to the controller, so a new controller answers true once again.
    if (m_firstEdgeQuery) {
        m_firstEdgeQuery = false;
        return true;
    }
    return DeviceProfile::safeAreaBottom > 0.0f;
}

void RootViewController::viewDidAppear(bool forceTouchSetting) {
    if (DeviceProfile::hasBottomEdgeGesture())
        m_edgeRecognizer = true;
    g_forceTouchAvailable = isForceTouchAvailable(forceTouchSetting);
}

void RootViewController::traitCollectionDidChange(bool forceTouchSetting) {
    g_forceTouchAvailable = isForceTouchAvailable(forceTouchSetting);
}

bool RootViewController::isForceTouchAvailable(bool forceTouchSetting) {
    if (!systemVersionAtLeast("9.0"))
        return false;
    return forceTouchSetting;
}

void RootViewController::handlePan(int state) {
    if (!m_edgeRecognizer)
        return;
    // Touches are blocked from state 1 until 3, 4 or 5 arrives. State 2 matches neither branch, so
    // a pan in progress stays blocked.
    if (state == 1)
        g_edgeGestureActive = true;
    else if (state == 3 || state == 4 || state == 5)
        g_edgeGestureActive = false;
}

void RootViewController::initAd() {
    Json::Value record;
    record["event"] = "init";
    adSink().write(record);
}

bool RootViewController::isAdReady(const char* placement) const {
    // The null test also protects showAd, which copies the placement into a std::string.
    return m_adReady && !m_showing && placement != nullptr;
}

void RootViewController::showAd(const char* placement) {
    if (!isAdReady(placement))
        return;
    // Takes the old value, so the first ad has ordinal 0 and showCounter() then returns 1. A
    // refused show uses up no ordinal.
    const uint32_t ordinal = m_showCounter++;
    m_showing = true;
    m_showingPlacement = placement;
    Json::Value record;
    record["event"] = "show";
    record["placement"] = placement;
    record["ordinal"] = ordinal;
    adSink().write(record);
}

void RootViewController::onAdFinished(AdFinishState state) {
    if (!m_showing) {
        std::fprintf(stderr, "Ad finished (%s) with no ad shown: ignored\n", adFinishStateName(state));
        return;
    }
    // Cleared before the hook runs at the end, so the hook may show the next ad at once. The
    // finished record is written before that too, while the stored placement still names the ended
    // ad.
    m_showing = false;
    Json::Value record;
    record["event"] = "finished";
    record["placement"] = m_showingPlacement;
    record["state"] = adFinishStateName(state);
    adSink().write(record);
    std::fprintf(stderr, "Ad finished: %s\n", adFinishStateName(state));
    // An ad that ended in error is logged but does not reach the hook.
    if (state == AdFinishState::Completed || state == AdFinishState::Skipped)
        shellHooks().onRewardedVideoFinished();
}

void RootViewController::pumpAds() {
    // The showing test keeps an idle pump from logging an ignored finish.
    if (m_autoFinish && m_showing)
        onAdFinished(AdFinishState::Completed);
}

}  // namespace f
