/*
 * Silent defaults for the sound and screen hooks; playSfx answers -1, so a caller has no handle to
 * stop later.
 */
#include "battle/match/BattleEffects.h"

namespace kv {

BattleEffects::~BattleEffects() = default;

int32_t BattleEffects::playSfx(int, float)
{
    return -1;
}

void BattleEffects::stopSfx(int32_t) {}
void BattleEffects::playUnitSpawnSound(int) {}
void BattleEffects::shakeCamera(float) {}
void BattleEffects::flashScreen(float) {}
void BattleEffects::hapticHeavy() {}

} // namespace kv
