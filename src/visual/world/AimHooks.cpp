/*
 * Routes a battle's aiming events to whichever hook object is installed, so callers go through
 * aimHooks() without asking whether a sling display exists. The base class answers each event by
 * doing nothing, while SlingAimHooks forwards to the sling controller and the launch preview
 * functions. One global pointer holds the current choice; it starts at the silent object and
 * setAimHooks() switches it.
 */
#include "visual/world/AimHooks.h"

#include "battle/match/SlingLaunch.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"

namespace kv {

namespace {
BattleAimHooks g_silentWorldAimHooks;
BattleAimHooks* g_worldAimHooks = &g_silentWorldAimHooks;
}  // namespace

BattleAimHooks::~BattleAimHooks() = default;
void BattleAimHooks::start() {}
void BattleAimHooks::stop() {}
void BattleAimHooks::onBattleReady(int32_t, int32_t) {}
void BattleAimHooks::resetLaunchPreviews() {}
void BattleAimHooks::updateLaunchPreview(int32_t, int32_t, int32_t, int32_t, const AimWindow&) {}
void BattleAimHooks::removeLaunchPreview(int32_t, int32_t) {}
void BattleAimHooks::scheduleLaunchPreview(int32_t, int32_t, int32_t, int32_t, const int32_t[4]) {}
void BattleAimHooks::applyPreviewTo(int32_t, int32_t, GameObject*) {}

void SlingAimHooks::start() { slingController().onBattleStart(); }

void SlingAimHooks::stop()
{
    clearLaunchPreviews();
    slingController().onBattleStop();
}

void SlingAimHooks::onBattleReady(int32_t playerCount, int32_t localPlayerIndex)
{
    slingController().setBandDepths(playerCount, localPlayerIndex);
}

// The kv:: qualifier reaches the free function; an unqualified call would find this member first
// and recurse without end.
void SlingAimHooks::resetLaunchPreviews() { kv::resetLaunchPreviews(); }

void SlingAimHooks::updateLaunchPreview(int32_t player, int32_t unitType, int32_t cardSlot, int32_t tick,
                                        const AimWindow& window)
{
    // A card play that arrived ahead of its tick is a decided launch.
    const int32_t aim[4] = {window.anchorX, window.anchorY, window.dragX, window.dragY};
    kv::updateLaunchPreview(player, unitType, cardSlot, tick, aim, 1);
}

void SlingAimHooks::removeLaunchPreview(int32_t player, int32_t unitType) { kv::removeLaunchPreview(player, unitType); }

void SlingAimHooks::scheduleLaunchPreview(int32_t tick, int32_t player, int32_t unitType, int32_t level,
                                          const int32_t window[4])
{
    addScheduledLaunchPreview(tick, player, unitType, level, window);
}

void SlingAimHooks::applyPreviewTo(int32_t side, int32_t unitType, GameObject* unit)
{
    handOverLaunchPreview(side, unitType, unit);
}

SlingAimHooks& slingAimHooks()
{
    // Built on the first call and shared by later callers, so its address stays valid for
    // setAimHooks().
    static SlingAimHooks hooks;
    return hooks;
}

// The pointer is never null, which lets aimHooks() dereference it unchecked. An installed object
// must stay alive until another replaces it.
void setAimHooks(BattleAimHooks* hooks) { g_worldAimHooks = hooks != nullptr ? hooks : &g_silentWorldAimHooks; }
BattleAimHooks& aimHooks() { return *g_worldAimHooks; }

}  // namespace kv
