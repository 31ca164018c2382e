/*
 * Carries the avatar's changes out to the hub, the toasts, the sounds, the inbox counter and the
 * battle results. Its construction makes it the process-wide fly-in. The results seam and the
 * hub's main state are looked up at each call, and an event whose receiver does not exist is
 * dropped.
 */
#include "app/server/AppAvatarEffects.h"

#include "app/flow/FlowServices.h"
#include "app/platform/AppClientSeams.h"
#include "app/server/AppServerDispatcher.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/hub/StateMain.h"
#include "online/web/Inbox.h"

namespace kv {

namespace {

constexpr float kAvatarToastFade = 0.3f;

}  // namespace

AppAvatarEffects::AppAvatarEffects(const AppServerDispatcher& dispatcher) : m_dispatcher(dispatcher)
{
    setResourceFlyIn(this);
}

AppAvatarEffects::~AppAvatarEffects()
{
    // Another object may have been installed since; clearing then would take away its place.
    if (&resourceFlyIn() == this) {
        setResourceFlyIn(nullptr);
    }
}

void AppAvatarEffects::raiseHubBits(int32_t bits)
{
    // The base class handles the bits first; the hub then gets them as its second refresh word,
    // with nothing in the first.
    ResourceFlyIn::raiseHubBits(bits);
    appHubScreen().addRefresh(0, static_cast<uint32_t>(bits));
}

void AppAvatarEffects::showToast(int32_t style, int32_t textIndex, uint32_t colour)
{
    appClientPlatform().showToast(style, textIndex, colour, kAvatarToastFade);
}

void AppAvatarEffects::playSound(int32_t sound) { flowServices().playSound(sound); }

void AppAvatarEffects::addToCommodityCounter(int32_t amount) { Inbox::addToCommodityCounter(amount); }

void AppAvatarEffects::battleRewardsAdded(const LogicCommand* rewards, const LogicChest* chest)
{
    if (AppServerDispatcher::ResultsSeam* results = m_dispatcher.resultsSeam()) {
        results->onBattleRewards(rewards, chest);
    }
}

void AppAvatarEffects::arenaRaised(int32_t oldArena, int32_t newArena)
{
    // The hub plays the show at its next enter (back from the results).
    if (auto* hub = dynamic_cast<StateMain*>(f::StateMachine::getState(StateIdMain))) {
        hub->noteArenaRise(oldArena, newArena);
    }
}

}  // namespace kv
