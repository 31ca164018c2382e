#include "visual/world/AimHooks.h"

namespace kv {

namespace {
BattleAimHooks g_silentAimHooks;
BattleAimHooks* g_aimHooks = &g_silentAimHooks;
}  // namespace

BattleAimHooks::~BattleAimHooks() = default;
void BattleAimHooks::start() {}
void BattleAimHooks::stop() {}
void BattleAimHooks::onBattleReady(int32_t, int32_t) {}
void BattleAimHooks::resetLaunchPreviews() {}
void BattleAimHooks::updateLaunchPreview(int32_t, int32_t, int32_t, int32_t, const AimWindow&) {}
void BattleAimHooks::removeLaunchPreview(int32_t, int32_t) {}
void BattleAimHooks::applyPreviewTo(int32_t, int32_t, GameObject*) {}

void setAimHooks(BattleAimHooks* hooks) { g_aimHooks = hooks != nullptr ? hooks : &g_silentAimHooks; }
BattleAimHooks& aimHooks() { return *g_aimHooks; }

}  // namespace kv
