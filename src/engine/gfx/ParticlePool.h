#pragma once

#include <cstdint>
#include <memory>

namespace kv {
class ParticleEmitterDef;
}

namespace f {

class ParticleEmitter;
class ParticlePool;

// The running state of one emitter (engine side; the battle keeps its own
// record and the game visuals map it onto this one).
struct ParticleEmitterState {
    float time = 0.0f;                       // seconds gathered toward the next emission
    float age = 0.0f;                        // seconds the emitter has run
    float velocity[3] = {0.0f, 0.0f, 0.0f};  // inherited by every particle
    float anchor[3] = {0.0f, 0.0f, 0.0f};
    const float* target = nullptr;           // point UI particles fly to
};

// One particle of a pool: filled by its emitter, moved by it every frame.
struct Particle {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float acceleration[3] = {0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    float angularVelocity = 0.0f;
    float size[2] = {0.1f, 0.1f};
    float sizeVelocity[2] = {0.0f, 0.0f};
    uint8_t graphic = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float homingRate = 0.0f;
    ParticleEmitter* emitter = nullptr;
    const kv::ParticleEmitterDef* definition = nullptr;
    float remaining = 1.0f;  // seconds of life left
    float lifetime = 1.0f;
    float base[3] = {0.0f, 0.0f, 0.0f};  // integrated position (basic) or target (UI)
    int32_t tag = 0;                     // reward tokens: kind << 16 | amount
    Particle* previous = nullptr;
    Particle* next = nullptr;
};

// What spawns and moves particles.
class ParticleEmitter {
public:
    virtual ~ParticleEmitter() = default;
    // One frame of emission; false when the emitter is done.
    virtual bool emit(ParticlePool& pool, ParticleEmitterState& state, const kv::ParticleEmitterDef& definition,
                      const float position[3], const float direction[3], float dt, float scale) = 0;
    virtual void updateParticle(Particle& particle, float dt) = 0;
    virtual void onParticleDeath(Particle& particle) = 0;
};

// A fixed array of particles on a free and a live list: never allocates
// after construction and never refuses a spawn (a full pool recycles its
// oldest live particle, without telling its emitter).
class ParticlePool {
public:
    // The device performance class used where none is given (the shell's
    // device profile sets it; 2 is a full-size device).
    static int defaultDeviceClass();
    static void setDefaultDeviceClass(int deviceClass);

    // Scaled by the class (0: a quarter, 1: three quarters), at least 2.
    explicit ParticlePool(int32_t requested, int deviceClass = defaultDeviceClass());
    ~ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    Particle* spawn();
    // Life left -= dt for every live particle, newest first: below 0 it dies,
    // else its emitter moves it.
    void update(float dt);
    // A live particle to the free list (its emitter told); handed out next.
    void kill(Particle* particle);
    void clear();

    int32_t capacity() const { return m_capacity; }
    int32_t liveCount() const { return m_liveCount; }
    // Newest live particle; walk with `previous`.
    Particle* newest() const { return m_liveTail; }
    Particle* oldest() const { return m_liveHead; }

private:
    static void unlink(Particle* p, Particle*& head, Particle*& tail);
    static void append(Particle* p, Particle*& head, Particle*& tail);

    Particle* m_freeTail = nullptr;
    Particle* m_freeHead = nullptr;
    Particle* m_liveTail = nullptr;
    Particle* m_liveHead = nullptr;
    std::unique_ptr<Particle[]> m_particles;
    int32_t m_capacity = 0;
    int32_t m_liveCount = 0;
};

} // namespace f
