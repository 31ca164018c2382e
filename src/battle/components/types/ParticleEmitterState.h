#pragma once

namespace kv {

// The running state of one emitter of a particle effect. Drawn only: the
// game visuals advance it, the simulation never reads it.
struct ParticleEmitterState {
    float time = 0.0f;  // seconds gathered toward the next emission
    float age = 0.0f;   // seconds the emitter has run
    float velocity[3] = {0.0f, 0.0f, 0.0f};  // handed on to every particle
    float anchor[3] = {0.0f, 0.0f, 0.0f};
    const float* target = nullptr;  // where UI particles fly; none in battle
};

} // namespace kv
