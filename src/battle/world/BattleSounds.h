#pragma once

namespace kv {

class GameObject;

// The sounds the battle asks for; the audio layer implements it. The base
// plays nothing, which is what a headless battle uses.
class BattleSounds {
public:
    virtual ~BattleSounds() = default;
    // A one-shot effect without a position.
    virtual void playSfx(int sound, float impact, float volume, float pitch);
    // The sound of a unit type latching or settling.
    virtual void playUnitAttachSound(int unitType);
    // The sound of a unit type holding on (a snatcher carrying, a scaler
    // starting to shrink).
    virtual void playUnitContactSound(int unitType);
    virtual void updateLoopSound(GameObject* object, float intensity);
};

} // namespace kv
