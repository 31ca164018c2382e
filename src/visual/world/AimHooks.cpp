#include "visual/world/AimHooks.h"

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
void BattleAimHooks::applyPreviewTo(int32_t, int32_t, GameObject*) {}

void setAimHooks(BattleAimHooks* hooks) { g_worldAimHooks = hooks != nullptr ? hooks : &g_silentWorldAimHooks; }
BattleAimHooks& aimHooks() { return *g_worldAimHooks; }

}  // namespace kv
