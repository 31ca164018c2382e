#pragma once

#include "engine/gfx/ParticlePool.h"

#include <cstdint>

namespace kv {

class ParticleEmitterDef;

// Where reward tokens credit on arrival (the game's reward counters).
class ParticleRewardSink {
public:
    virtual ~ParticleRewardSink() = default;
    virtual void addRewardToCounter(int kind, int amount, bool withSound) = 0;
};

// Particles drawn from an emitter definition, moved ballistically.
class ParticleEmitterBasic : public f::ParticleEmitter {
public:
    bool emit(f::ParticlePool& pool, f::ParticleEmitterState& state, const ParticleEmitterDef& definition,
              const float position[3], const float direction[3], float dt, float scale) override;
    void updateParticle(f::Particle& particle, float dt) override;
    void onParticleDeath(f::Particle&) override {}

    // One particle at the spawn point (the unused float is kept for callers
    // that pass one); null only for a pool without particles.
    f::Particle* spawnParticle(f::ParticlePool& pool, f::ParticleEmitterState& state,
                               const ParticleEmitterDef& definition, const float spawnPoint[3],
                               const float direction[3], float unused, float scale);
};

// Particles that fly to the state's target: reward tokens. Keeps the
// amounts of each reward kind still flying and credits them when a token
// dies, or all at once when the emitter is destroyed.
class ParticleEmitterUi : public f::ParticleEmitter {
public:
    static constexpr int KINDS = 6;  // 0 gems, 1 gold, 2 experience, 3 trophies, 4-5 gear

    explicit ParticleEmitterUi(ParticleRewardSink* sink = nullptr) : m_sink(sink) {}
    // Credits what is still in flight, without sound.
    ~ParticleEmitterUi() override;
    ParticleEmitterUi(const ParticleEmitterUi&) = delete;
    ParticleEmitterUi& operator=(const ParticleEmitterUi&) = delete;

    bool emit(f::ParticlePool& pool, f::ParticleEmitterState& state, const ParticleEmitterDef& definition,
              const float position[3], const float direction[3], float dt, float scale) override;
    void updateParticle(f::Particle& particle, float dt) override;
    // Credits the token's amount (tag: kind << 16 | amount) with sound.
    void onParticleDeath(f::Particle& particle) override;

    // Null without a target to fly to.
    f::Particle* spawnParticle(f::ParticlePool& pool, f::ParticleEmitterState& state,
                               const ParticleEmitterDef& definition, const float position[3],
                               const float direction[3], float extraLifetime, float scale);

    // Kinds outside 0-5 are ignored.
    void addInFlight(int kind, int32_t delta);
    int32_t inFlight(int kind) const;
    void setSink(ParticleRewardSink* sink) { m_sink = sink; }

private:
    ParticleRewardSink* m_sink;
    int32_t m_inFlight[KINDS] = {0, 0, 0, 0, 0, 0};
};

} // namespace kv
