#pragma once

#include <cstdint>

namespace kv {

class GameObject;

// The sounds the battle asks for, and the screen and hand feedback that goes
// with them (camera shakes, flashes, haptic taps); the audio and screen side
// implements it. None of it feeds back into the simulation. The base plays
// nothing, which is what a headless battle uses.
class BattleSounds {
public:
    virtual ~BattleSounds() = default;
    // A one-shot effect without a position; a handle to stop it, -1 for none.
    virtual int32_t playSfx(int sound, float impact, float volume, float pitch);
    virtual void stopSfx(int32_t handle);
    // The sound of a unit type spawned, launched or dropped.
    virtual void playUnitSpawnSound(int unitType);
    // The sound of a unit type latching or settling.
    virtual void playUnitAttachSound(int unitType);
    // The sound of a unit type holding on (a snatcher carrying, a scaler
    // starting to shrink).
    virtual void playUnitContactSound(int unitType);
    virtual void updateLoopSound(GameObject* object, float intensity);
    virtual void shakeCamera(float strength);
    virtual void flashScreen(float strength);
    virtual void hapticHeavy();
    // A unit type's motion sound (a hop, a step), softly; full: at full
    // parameter and volume (a swing).
    virtual void playUnitMotionSound(int unitType);
    virtual void playUnitMotionSoundFull(int unitType);
};

} // namespace kv
