#pragma once

#include <cstdint>

namespace kv {

class CompParticle;

// Where a particle component's effect is played: the game visuals install
// theirs; the base plays nothing and draws unmirrored, which is what a
// headless battle uses.
class ParticleEffects {
public:
    virtual ~ParticleEffects();
    // The number of emitters of the effect (the component keeps one state
    // for each, bounded to 64); the base has none.
    virtual int32_t emitterCount(int32_t effect) const;
    // The effect starts over; the component has zeroed its emitter states.
    virtual void restart(CompParticle& component, int32_t effect);
    // The effect advanced with its emitter at the position, direction (0, 1, 0).
    virtual void update(CompParticle& component, int32_t effect, const float position[3], float dt, float scale);
    // True while the battle is drawn mirrored (the local player plays side 1).
    virtual bool mirroredView() const;

    // The installed effects (null puts the silent base back).
    static void install(ParticleEffects* effects);
    static ParticleEffects& current();
};

} // namespace kv
