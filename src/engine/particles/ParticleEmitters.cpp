/*
 * Spawns particles from emitter definitions and moves them, either ballistically or homing on a
 * target. Both emit methods run through emitterRun, which advances the clocks in the emitter state
 * and calls back for each particle that is due; emitterSpawnCommon then makes the random draws and
 * fills the particle. A particle keeps pointers to its emitter and definition, and the basic
 * update reads the definition at each step, so definitions must outlive the particles made from
 * them. The UI emitter also keeps a balance per reward kind: addInFlight raises it, a dying token
 * lowers and credits it, and the destructor credits what is left.
 */
#include "engine/particles/ParticleEmitters.h"

#include "engine/particles/ParticleEffectDef.h"
#include "foundation/util/VisualRandom.h"

#include <cmath>
#include <cstdlib>

namespace kv {
namespace {

// Below this a drawn lifetime would divide size changes and homing by 0.
constexpr float kMinParticleLifetime = 1.0e-4f;

// Maps a draw r to 2r - 1: 0.25 gives -0.5 and 0.5 gives 0. Each call takes one number from the
// shared sequence, so moving a call changes all draws after it.
float emitterSigned()
{
    return 2.0f * VisualRandom::next() - 1.0f;
}

// Truncated to an integer, then its low 8 bits; values no integer holds give 0.
uint8_t emitterWrapByte(float value)
{
    // Tested before the conversion, because turning NaN or an out-of-range float into an integer
    // is undefined. Otherwise 300.7 gives 44 and -1.5 gives 255.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9f) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFu);
}

// How many particles one emission step may spawn: never more than the pool
// holds, since any more would only recycle the ones just made.
int32_t emitterStepCap(const f::ParticlePool& pool)
{
    return pool.capacity();
}

// The emission shared by both emitters: age, then a timed stream (rate > 0)
// or one burst. Returns whether the record keeps running.
template <typename Spawn>
bool emitterRun(f::ParticlePool& pool, f::ParticleEmitterState& state, const ParticleEmitterDef& d, float dt,
                Spawn spawn)
{
    const float a = state.age;
    state.time += dt;
    state.age += dt;
    // In effect compares the age before this step with the limit. With emitterAge 1 and steps of
    // 0.25, the steps starting at 0, 0.25, 0.5 and 0.75 emit and the one starting at 1 ends the
    // record.
    if (d.emitterAge != 0.0f && a + dt >= d.emitterAge + dt) {
        return false;
    }
    const int32_t cap = emitterStepCap(pool);
    const float rate = d.emissionRate;
    if (rate > 0.0f) {
        int32_t spawned = 0;
        while (rate <= state.time) {
            // Takes one interval off the clock and keeps the remainder for the next step: rate 0.1
            // with time 0.25 spawns two and leaves 0.05. The jitter shifts the clock itself, so
            // the next particle comes a little earlier or later.
            state.time = (state.time - rate) + (1.0f - 2.0f * VisualRandom::next()) * d.emissionJitter;
            spawn();
            if (++spawned >= cap) {
                // A backlog beyond one pool is dropped rather than carried on.
                state.time = std::isfinite(state.time) ? std::fmod(state.time, rate) : 0.0f;
                break;
            }
        }
    } else {
        // No (or a negative) rate: one burst; 2.5 spawns 3.
        for (int32_t k = 0; static_cast<float>(k) < d.burstCount && k < cap; ++k) {
            spawn();
        }
        // Moves the age to its limit so that the next step ends the record; without this the burst
        // would repeat on each step until emitterAge had passed.
        state.age = d.emitterAge;
    }
    // An emitterAge of 0 gives exactly one step, whether stream or burst.
    return d.emitterAge != 0.0f;
}

// Everything both spawns share, in the order the random draws are made.
// `ui` selects the token rules.
f::Particle* emitterSpawnCommon(f::ParticleEmitter* owner, f::ParticlePool& pool, f::ParticleEmitterState& state,
                                const ParticleEmitterDef& d, const float point[3], const float direction[3],
                                float extraLifetime, float k, bool ui)
{
    // Comes before the random draws, so a failed spawn takes none of them.
    f::Particle* p = pool.spawn();
    if (p == nullptr) {
        return nullptr;
    }
    uint8_t graphic = d.graphic;
    // frameRange has two uses: a random graphic offset fixed at spawn, or the length of an
    // animation. Animated basic particles skip the draw because updateParticle sets their graphic
    // at each step. With a range of 4, a draw of 0.5 gives 1.9995 and so offset 1; taking off
    // 0.001 keeps even a draw of 1 at offset 3.
    if (d.frameRange != 0.0f && (ui || (d.flags & ParticleEmitterDef::FLAG_ANIMATED) == 0)) {
        graphic = static_cast<uint8_t>(graphic + emitterWrapByte(VisualRandom::next() * (d.frameRange - 0.001f)));
    }
    p->graphic = graphic;
    p->emitter = owner;
    p->definition = &d;
    // A recycled token must not credit its old amount again.
    p->tag = 0;
    p->homingRate = ui ? d.homingRate : 0.0f;

    float lifetime = d.lifeVal + extraLifetime + emitterSigned() * d.lifeRnd;
    // Written as a negated comparison so that NaN is caught along with zero and negative
    // lifetimes.
    if (!(lifetime >= kMinParticleLifetime)) {
        lifetime = kMinParticleLifetime;
    }
    p->lifetime = lifetime;
    p->remaining = lifetime;

    // One draw serves width and height, so both deviate in the same direction: 0.5 with start 1
    // and range 0.2 gives 1.1.
    const float s1 = emitterSigned();
    float start[2];
    for (int i = 0; i < 2; ++i) {
        start[i] = d.sizeStartVal[i] + s1 * d.sizeStartRnd[i];
        p->size[i] = start[i] * k;
    }
    // An end width of 0 means the size does not change, whatever the end height says.
    if (d.sizeEndVal[0] != 0.0f) {
        const float s2 = emitterSigned();
        for (int i = 0; i < 2; ++i) {
            // The rate that reaches the end size just as the lifetime runs out: from 0.25 to 0.75
            // in 2 seconds at scale 1 is 0.25 per second.
            p->sizeVelocity[i] = k * ((d.sizeEndVal[i] + s2 * d.sizeEndRnd[i]) - start[i]) / lifetime;
        }
    } else {
        p->sizeVelocity[0] = p->sizeVelocity[1] = 0.0f;
    }
    for (int i = 0; i < 4; ++i) {
        p->colour[i] = d.colourVal[i] + emitterSigned() * d.colourRnd[i];
    }

    for (int i = 0; i < 3; ++i) {
        p->position[i] = point[i];
    }
    // For an arc `direction` is no vector: [0] is the opening angle, [1] the radius and [2] the
    // angle of the middle. Direction {1, 2, 0} with draws 0.75 and 0.5 gives theta 0.25 and
    // distance 1. Angle 0 points to negative y, and posVal and posRnd are not used.
    if ((d.flags & ParticleEmitterDef::FLAG_ARC) != 0) {
        const float a1 = VisualRandom::next();
        const float a2 = VisualRandom::next();
        const float theta = 0.5f * direction[0] * (2.0f * a1 - 1.0f) + direction[2];
        const float rho = direction[1] * a2;
        p->position[0] += std::sin(theta) * rho;
        p->position[1] -= std::cos(theta) * rho;
    } else {
        for (int i = 0; i < 3; ++i) {
            p->position[i] += d.posVal[i] + emitterSigned() * d.posRnd[i];
        }
    }
    // The basic emitter splits its position between `point` and the anchor, so both have to be
    // added; a UI particle starts from `point` alone.
    if (!ui) {
        for (int i = 0; i < 3; ++i) {
            p->position[i] += state.anchor[i];
        }
    }

    const float phi = d.angleVal + emitterSigned() * d.angleRnd;
    const float psi = (d.flags & ParticleEmitterDef::FLAG_ANGLE_FROM_DIRECTION) != 0 ? direction[2] + phi : phi;
    // Shared by the speed along the angle and the speed along z, so a particle that is fast in one
    // is fast in the other when both ranges are positive.
    const float s3 = emitterSigned();
    const float speed = d.velVal[0] + s3 * d.velRnd[0];
    const float vz = d.velVal[1] + s3 * d.velRnd[1];
    p->velocity[0] = std::sin(psi) * speed;
    p->velocity[1] = -std::cos(psi) * speed;
    for (int i = 0; i < 3; ++i) {
        // Carries the start point along with the moving source: velocity 2 at age 0.5 shifts it by
        // 1. The age already includes the current step.
        p->position[i] += state.velocity[i] * state.age;
    }
    p->velocity[0] += state.velocity[0];
    p->velocity[1] += state.velocity[1];
    p->velocity[2] = vz + state.velocity[2];
    if (ui) {
        p->velocity[2] = std::fabs(p->velocity[2]);
    }
    for (int i = 0; i < 3; ++i) {
        p->acceleration[i] = d.gravity[i];
    }
    if ((d.flags & ParticleEmitterDef::FLAG_ROTATION_FROM_ANGLE) != 0) {
        // Takes the drawn angle without the emitter's direction, even when the flight angle
        // includes it.
        p->rotation = phi;
    } else {
        p->rotation = d.rotationVal + emitterSigned() * d.rotationRnd;
    }
    p->angularVelocity = d.angularVal + emitterSigned() * d.angularRnd;
    // `base` means two things: the point a UI particle is pulled to, or the simulated position of
    // a basic one. Each updateParticle relies on its own meaning.
    for (int i = 0; i < 3; ++i) {
        p->base[i] = ui ? state.target[i] : p->position[i];
    }
    return p;
}

} // namespace

bool ParticleEmitterBasic::emit(f::ParticlePool& pool, f::ParticleEmitterState& state,
                                const ParticleEmitterDef& definition, const float position[3],
                                const float direction[3], float dt, float scale)
{
    return emitterRun(pool, state, definition, dt, [&] {
        const bool anchored = (definition.flags & ParticleEmitterDef::FLAG_ANCHORED) != 0;
        static const float origin[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            // Set for each spawn, as emitterSpawnCommon adds the anchor: an anchored emitter
            // passes the origin and anchors at its position, the other passes the position and a
            // zero anchor.
            state.anchor[i] = anchored ? position[i] : 0.0f;
        }
        spawnParticle(pool, state, definition, anchored ? origin : position, direction, 0.0f, scale);
    });
}

f::Particle* ParticleEmitterBasic::spawnParticle(f::ParticlePool& pool, f::ParticleEmitterState& state,
                                                 const ParticleEmitterDef& definition, const float spawnPoint[3],
                                                 const float direction[3], float, float scale)
{
    return emitterSpawnCommon(this, pool, state, definition, spawnPoint, direction, 0.0f, scale, false);
}

void ParticleEmitterBasic::updateParticle(f::Particle& p, float dt)
{
    const ParticleEmitterDef& d = *p.definition;
    // Moves with the velocity from before this step's acceleration: speed 1, acceleration 2 and dt
    // 0.5 move it by 0.5 and leave speed 2.
    for (int i = 0; i < 3; ++i) {
        p.base[i] += p.velocity[i] * dt;
    }
    for (int i = 0; i < 3; ++i) {
        p.velocity[i] += p.acceleration[i] * dt;
    }
    p.rotation += p.angularVelocity * dt;
    p.size[0] += p.sizeVelocity[0] * dt;
    p.size[1] += p.sizeVelocity[1] * dt;
    // Alpha rises in a straight line over the first fadeIn seconds: lifetime 4, fadeIn 1 and 3.5
    // remaining give half of fadeMax. Fade-out comes second and so wins where both overlap;
    // between them alpha is left alone.
    if (d.fadeIn > 0.0f && p.remaining >= p.lifetime - d.fadeIn) {
        p.colour[3] = d.fadeMax * (p.lifetime - p.remaining) / d.fadeIn;
    }
    if (p.remaining < d.fadeOut) {
        p.colour[3] = d.fadeMax * p.remaining / d.fadeOut;
    }
    // With range 8, lifetime 2 and dt 0.5 the frame is 0 at 1.5 seconds remaining, 4 at 0.75 and 8
    // at 0.
    if ((d.flags & ParticleEmitterDef::FLAG_ANIMATED) != 0) {
        // Runs from 0 towards the frame range as the particle ages; a step
        // as long as the lifetime divides by 0, so the frame is clamped.
        float frame = d.frameRange * (1.0f + p.remaining / (dt - p.lifetime));
        if (!std::isfinite(frame)) {
            frame = 0.0f;
        }
        const float top = std::fmax(d.frameRange, 0.0f);
        frame = std::fmin(std::fmax(frame, 0.0f), top);
        p.graphic = static_cast<uint8_t>(d.graphic + emitterWrapByte(frame));
    }
    // Position is a copy of `base`, so a change made to position alone is lost at the next step.
    for (int i = 0; i < 3; ++i) {
        p.position[i] = p.base[i];
    }
}

// Calls the sink, so the sink must still exist when the emitter goes, or be taken away first with
// setSink(nullptr).
ParticleEmitterUi::~ParticleEmitterUi()
{
    static const int kCreditOrder[KINDS] = {2, 1, 0, 3, 4, 5};
    for (int kind : kCreditOrder) {
        if (m_inFlight[kind] >= 1 && m_sink) {
            m_sink->addRewardToCounter(kind, m_inFlight[kind], false);
        }
    }
}

bool ParticleEmitterUi::emit(f::ParticlePool& pool, f::ParticleEmitterState& state,
                             const ParticleEmitterDef& definition, const float position[3],
                             const float direction[3], float dt, float scale)
{
    // Passes dt as extra lifetime. Without a target nothing is spawned, yet the emission clock
    // still runs and the record ends on time.
    return emitterRun(pool, state, definition, dt,
                      [&] { spawnParticle(pool, state, definition, position, direction, dt, scale); });
}

f::Particle* ParticleEmitterUi::spawnParticle(f::ParticlePool& pool, f::ParticleEmitterState& state,
                                              const ParticleEmitterDef& definition, const float position[3],
                                              const float direction[3], float extraLifetime, float scale)
{
    if (state.target == nullptr) {
        return nullptr;
    }
    return emitterSpawnCommon(this, pool, state, definition, position, direction, extraLifetime, scale, true);
}

void ParticleEmitterUi::updateParticle(f::Particle& p, float dt)
{
    const float h = p.homingRate;
    float next[3];
    float velocity[3];
    for (int i = 0; i < 3; ++i) {
        next[i] = p.position[i] + p.velocity[i] * dt;
        velocity[i] = p.velocity[i] + p.acceleration[i] * dt;
    }
    p.rotation += p.angularVelocity * dt;
    p.size[0] += p.sizeVelocity[0] * dt;
    p.size[1] += p.sizeVelocity[1] * dt;
    // u climbs to 1 as the remaining time runs out. With h 2 it stays 0 for the first half of the
    // life, and with h 1 it rises from the start.
    const float u = std::fmax(1.0f - h * p.remaining / p.lifetime, 0.0f);
    const float v = u * u * u * u;
    const float w = 1.0f - v * v;
    for (int i = 0; i < 3; ++i) {
        p.velocity[i] = velocity[i] * w;
        // The pull is u to the 8th power, so it is weak until late: about 0.004 at u 0.5, 0.43 at
        // 0.9 and 1 at the end, when the particle sits on its target. The velocity fades by the
        // same share.
        p.position[i] = next[i] + v * v * (p.base[i] - next[i]);
    }
    // Below this height the vertical speed is turned upwards and damped: -2 becomes 1.4 for h
    // under 2 and 1 otherwise.
    if (p.position[1] < -8.42f) {
        p.velocity[1] = std::fabs(p.velocity[1]) * (h < 2.0f ? 0.7f : 0.5f);
    }
    if (h >= 2.0f) {
        if (p.remaining / p.lifetime < 0.25f) {
            // Applied once per call without regard to dt, so the shrinking follows the number of
            // steps.
            p.size[0] *= 0.8f;
            p.size[1] *= 0.8f;
        }
    } else {
        if (u > 0.9f) {
            p.size[0] *= 0.9f;
            p.size[1] *= 0.9f;
        }
        // Sets the remaining time to 0 just before arrival; with h 1 that is when less than 5% of
        // the lifetime is left.
        if (u > 0.95f) {
            p.remaining = 0.0f;
        }
    }
}

void ParticleEmitterUi::onParticleDeath(f::Particle& p)
{
    // Tag 0x00020005 is kind 2 with amount 5. An untagged particle has tag 0 and therefore reports
    // kind 0 with amount 0.
    const int kind = p.tag >> 16;
    const int32_t amount = p.tag & 0xFFFF;
    if (kind < 0 || kind >= KINDS) {
        return;
    }
    // Lowered before the sink is called, and also without a sink, so the destructor does not
    // credit this token a second time.
    addInFlight(kind, -amount);
    if (m_sink) {
        m_sink->addRewardToCounter(kind, amount, true);
    }
}

// Whoever tags a token has to add the same amount here, since its death takes that amount off
// again.
void ParticleEmitterUi::addInFlight(int kind, int32_t delta)
{
    if (kind >= 0 && kind < KINDS) {
        m_inFlight[kind] += delta;
    }
}

int32_t ParticleEmitterUi::inFlight(int kind) const
{
    return kind >= 0 && kind < KINDS ? m_inFlight[kind] : 0;
}

} // namespace kv
