#include "battle/world/BattleSounds.h"

namespace kv {

void BattleSounds::playSfx(int, float, float, float) {}
void BattleSounds::playUnitAttachSound(int) {}
void BattleSounds::playUnitContactSound(int) {}
void BattleSounds::updateLoopSound(GameObject*, float) {}

} // namespace kv
