/*
 * Gives the battle a silent sink for sounds and feedback: the calls have no effect, and a request
 * for an effect yields -1, meaning no handle to stop.
 */
#include "battle/world/BattleSounds.h"

namespace kv {

int32_t BattleSounds::playSfx(int, float, float, float)
{
    return -1;
}

void BattleSounds::stopSfx(int32_t) {}
void BattleSounds::playUnitSpawnSound(int) {}
void BattleSounds::playUnitAttachSound(int) {}
void BattleSounds::playUnitContactSound(int) {}
void BattleSounds::updateLoopSound(GameObject*, float) {}
void BattleSounds::shakeCamera(float) {}
void BattleSounds::flashScreen(float) {}
void BattleSounds::hapticHeavy() {}
void BattleSounds::playUnitMotionSound(int) {}
void BattleSounds::playUnitMotionSoundFull(int) {}

} // namespace kv
