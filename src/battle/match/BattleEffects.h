#pragma once

#include <cstdint>

namespace kv {

// What the match's own rules hand to the audio and screen side as they
// happen: sounds it may stop again, unit spawn sounds, camera shakes,
// screen flashes and haptic taps (the world's BattleSounds carries the
// sounds of units and contacts). None of it feeds back into the
// simulation. The base plays nothing (headless battles and tests that do
// not listen).
class BattleEffects {
public:
    virtual ~BattleEffects();
    // A handle to stop the sound later, -1 for none.
    virtual int32_t playSfx(int sound, float volume);
    virtual void stopSfx(int32_t handle);
    virtual void playUnitSpawnSound(int unitType);
    virtual void shakeCamera(float strength);
    virtual void flashScreen(float strength);
    virtual void hapticHeavy();
};

} // namespace kv
