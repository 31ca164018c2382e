#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/types/ParticleEmitterState.h"

#include <cstdint>
#include <vector>

namespace kv {

// Plays a particle effect at an offset from its owner. Drawn only: the
// effect runs through ParticleEffects and nothing flows back.
class CompParticle : public ComponentBlocks<Component, 10, 5, 6> {
public:
    enum Word {
        FLAGS = 0,
        EFFECT = 1,
        SCALE = 2,
        OFFSET_X = 3,
        OFFSET_Y = 4,
        OFFSET_Z = 5,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;

    CompParticle(GameObject* owner, bool withDefaults);
    void enable(bool byObject) override;
    void disable(bool byObject) override;
    void tick(Match* match) override;
    void applyValue(int index, int bit) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    // Where the effect is drawn: the owner's position plus the offset turned
    // with the owner, x negated in a mirrored view. Derived from the
    // unmirrored position each time, so restores and repeated attaches
    // never flip it twice.
    void emitterPosition(bool mirroredView, float out[3]) const;

    // One state per emitter of the effect, zeroed when it (re)starts; not
    // part of the record, so a restored component starts its effect afresh.
    std::vector<ParticleEmitterState>& emitters() { return m_emitters; }
    const std::vector<ParticleEmitterState>& emitters() const { return m_emitters; }

    static constexpr int32_t MAX_EMITTERS = 64;

private:
    std::vector<ParticleEmitterState> m_emitters;
};

// v turned by the unit quaternion q (x, y, z, w).
void rotateByQuaternion(const float q[4], const float v[3], float out[3]);

} // namespace kv
