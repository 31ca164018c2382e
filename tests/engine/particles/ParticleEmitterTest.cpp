/*
 * Steps single particles through the basic and the UI emitter and compares their motion, fade,
 * frames and rewards with values worked out by hand. A test spawns into a small pool, advances it
 * with pool.update and reads the particle in place, so a pointer is only meaningful while the pool
 * still counts the particle as live. UI tokens carry a reward in their tag, and the emitter keeps
 * a separate sum of what is in flight; the recording sink shows which of the two was credited.
 * Where randomness matters, VisualRandom is filled with a fixed seed first.
 */
#include "engine/particles/ParticleEffectDef.h"
#include "engine/particles/ParticleEmitters.h"

#include "foundation/util/VisualRandom.h"
#include "tests/support/RecordingRewardSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using particletest::CreditedReward;

// A definition with no randomness unless a test adds it.
kv::ParticleEmitterDef emitterQuietDef()
{
    // The defaults scatter position and speed, so those spreads are zeroed to make results exact.
    // What remains is an opaque particle that lives 2 s, released as a burst of one.
    kv::ParticleEmitterDef d;
    d.posRnd[0] = d.posRnd[1] = d.posRnd[2] = 0.0f;
    d.velRnd[0] = 0.0f;
    d.colourVal[3] = 1.0f;
    d.emissionRate = 0.0f;
    d.burstCount = 1.0f;
    // An end size of 0 means there is none, so the particle keeps its start size instead of
    // shrinking to nothing.
    d.sizeEndVal[0] = 0.0f;
    d.lifeVal = 2.0f;
    return d;
}

const float kEmitterOrigin[3] = {0.0f, 0.0f, 0.0f};
const float kEmitterUp[3] = {0.0f, 1.0f, 0.0f};

struct EmitterBench {
    f::ParticlePool pool{16, 2};
    f::ParticleEmitterState state;
    kv::ParticleEmitterBasic basic;

    // Spawns directly, past the emission rate and burst count. The bench's state stays zero unless
    // a test sets it.
    f::Particle* spawnOne(const kv::ParticleEmitterDef& d, const float* at = kEmitterOrigin)
    {
        return basic.spawnParticle(pool, state, d, at, kEmitterUp, 0.0f, 1.0f);
    }
};

TEST(ParticleEmitterBasic, FadeRisesHoldsAndFalls)
{
    EmitterBench bench;
    kv::ParticleEmitterDef d = emitterQuietDef();
    d.fadeIn = 0.5f;
    d.fadeOut = 0.5f;
    d.fadeMax = 1.0f;
    d.colourVal[3] = 0.0f;
    const f::Particle* p = bench.spawnOne(d);
    EXPECT_EQ(p->colour[3], 0.0f);
    std::vector<float> alpha;
    // Steps of 1/8 s are exact in binary, so the values can be compared without a tolerance. Alpha
    // rises by 0.125 / 0.5 = 0.25 per step and falls once less than 0.5 s is left: after step 13
    // the rest is 0.375 s, which gives 0.75.
    for (int i = 0; i < 16; ++i) {
        bench.pool.update(0.125f);
        // -1 marks a particle that is already gone, so an early death shows up in the comparison
        // instead of as a stale alpha.
        alpha.push_back(bench.pool.liveCount() ? p->colour[3] : -1.0f);
    }
    const std::vector<float> expected = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                         1.0f,  1.0f, 1.0f,  1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    EXPECT_EQ(alpha, expected);
    // After 16 steps the life left is exactly 0 and the particle is still live; it takes one more
    // update to free it.
    bench.pool.update(0.125f);
    EXPECT_EQ(bench.pool.liveCount(), 0);
}

TEST(ParticleEmitterBasic, AnimatedFramesRunThroughTheRangeOverTheLife)
{
    EmitterBench bench;
    kv::ParticleEmitterDef d = emitterQuietDef();
    d.flags = kv::ParticleEmitterDef::FLAG_ANIMATED;
    d.frameRange = 4.0f;
    d.graphic = 10;
    d.lifeVal = 1.0f;
    const f::Particle* p = bench.spawnOne(d);
    EXPECT_EQ(p->graphic, 10);  // no random start frame when animated
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        bench.pool.update(0.125f);
        frames.push_back(p->graphic);
    }
    // The frames fit the age before the step divided by the life less one step, times the range.
    // Step 3 gives 0.25 / 0.875 x 4 = 1.14, so 11; step 8 gives 0.875 / 0.875 x 4 = 4, so 14. The
    // full range is thus reached only on the last step.
    EXPECT_EQ(frames, (std::vector<int>{10, 10, 11, 11, 12, 12, 13, 14}));

    // A step as long as the life divides by zero: the frame stays in range.
    f::Particle* q = bench.spawnOne(d);
    bench.pool.update(0.5f);
    bench.basic.updateParticle(*q, 1.0f);
    EXPECT_GE(q->graphic, 10);
    EXPECT_LE(q->graphic, 14);
}

TEST(ParticleEmitterBasic, MotionSizeAndRandomStartFrame)
{
    kv::VisualRandom::fill(7);
    EmitterBench bench;
    kv::ParticleEmitterDef d = emitterQuietDef();
    // The first velocity value is the speed in the plane along the angle, the second the speed
    // along z. Over 0.5 s, y goes from 2 to 1 and z from 3 to 3.5.
    d.velVal[0] = 2.0f;  // angle 0: straight down the y axis
    d.velVal[1] = 1.0f;
    d.gravity[0] = 4.0f;
    d.sizeStartVal[0] = 0.5f;
    d.sizeStartVal[1] = 0.25f;
    d.frameRange = 3.0f;
    d.graphic = 20;
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const f::Particle* p = bench.spawnOne(d, at);
    EXPECT_GE(p->graphic, 20);
    EXPECT_LE(p->graphic, 22);
    bench.pool.update(0.5f);
    // The velocity before the step moves it; gravity then changes the velocity.
    EXPECT_FLOAT_EQ(p->position[0], 1.0f);
    EXPECT_FLOAT_EQ(p->position[1], 1.0f);
    EXPECT_FLOAT_EQ(p->position[2], 3.5f);
    // Gravity of 4 over 0.5 s adds 2 to the velocity, while x above is still where it was spawned.
    EXPECT_FLOAT_EQ(p->velocity[0], 2.0f);
    EXPECT_EQ(p->size[0], 0.5f);  // no end size: constant
    EXPECT_EQ(p->size[1], 0.25f);
}

TEST(ParticleEmitterBasic, AnchoredEmittersLandOnTheSamePointsAndZeroLifeIsClamped)
{
    kv::ParticleEmitterDef d;  // the defaults: random position and speed
    d.lifeVal = 1.0f;
    const float at[3] = {5.0f, -3.0f, 2.0f};
    std::vector<float> landed[2];
    for (int anchored = 0; anchored < 2; ++anchored) {
        d.flags = anchored ? kv::ParticleEmitterDef::FLAG_ANCHORED : 0;
        // Filled again for each pass, so that both draw the same random numbers and only the
        // anchored flag differs.
        kv::VisualRandom::fill(99);
        EmitterBench bench;
        d.emissionRate = 0.0f;
        d.burstCount = 3.0f;
        bench.basic.emit(bench.pool, bench.state, d, at, kEmitterUp, 0.0f, 1.0f);
        // Walks from the newest particle to the oldest: three particles with three coordinates
        // make the nine values compared below.
        for (const f::Particle* p = bench.pool.newest(); p; p = p->previous) {
            landed[anchored].insert(landed[anchored].end(), p->position, p->position + 3);
        }
    }
    EXPECT_EQ(landed[0].size(), 9u);
    EXPECT_EQ(landed[0], landed[1]);

    EmitterBench bench;
    kv::ParticleEmitterDef dead = emitterQuietDef();
    // The growth per second comes from dividing by the life. With an end size set, a life of 0
    // would make it infinite, so the spawn has to raise the life above 0.
    dead.lifeVal = 0.0f;
    dead.sizeEndVal[0] = 1.0f;
    const f::Particle* p = bench.spawnOne(dead);
    EXPECT_GT(p->lifetime, 0.0f);
    EXPECT_TRUE(std::isfinite(p->sizeVelocity[0]));
}

// A token of 5 gold flying to a target with homing 1.2 over 1.8 s.
struct TokenFlight {
    // Declared before ui because the emitter credits leftovers when it is destroyed. Members are
    // destroyed in reverse order, so the sink is still there to receive them.
    particletest::RecordingRewardSink sink;
    kv::ParticleEmitterUi ui{&sink};
    f::ParticlePool pool{8, 2};
    f::ParticleEmitterState state;
    float target[3] = {10.0f, 5.0f, 0.0f};
    kv::ParticleEmitterDef d = emitterQuietDef();

    f::Particle* launch()
    {
        // The state only points at the target, and the UI emitter spawns nothing without one.
        state.target = target;
        d.homingRate = 1.2f;
        d.lifeVal = 1.8f;
        d.velVal[0] = 3.0f;
        d.angleVal = 1.0f;
        f::Particle* p = ui.spawnParticle(pool, state, d, kEmitterOrigin, kEmitterUp, 0.0f, 1.0f);
        // The tag packs the reward kind above bit 16 and the amount below it: kind 1, amount 5. It
        // is set after the spawn, which clears it, and the in-flight sum is raised to match so
        // that the landing can bring it back to 0.
        p->tag = (1 << 16) | 5;
        ui.addInFlight(1, 5);
        return p;
    }
};

TEST(ParticleEmitterUi, TokenIsBallisticThenHomesAndCreditsOnce)
{
    TokenFlight flight;
    f::Particle* p = flight.launch();
    const float dt = 0.025f;
    int ballisticSteps = 0;
    int homingSteps = 0;
    float lastDistance = 1e9f;
    float freedBelow = -1.0f;
    // 1.8 s at 0.025 s per step is 72 steps, so the limit of 100 only stops a token that would
    // never be freed.
    for (int step = 0; step < 100 && flight.pool.liveCount() > 0; ++step) {
        const float before[3] = {p->position[0], p->position[1], p->position[2]};
        const float v[3] = {p->velocity[0], p->velocity[1], p->velocity[2]};
        const float remainingBefore = p->remaining;
        flight.pool.update(dt);
        // Checked before the particle is read again, since a freed slot no longer describes the
        // token.
        if (flight.pool.liveCount() == 0) {
            freedBelow = remainingBefore;
            break;
        }
        // Exact comparison works because an unpulled step does this same arithmetic; the slightest
        // pull makes it differ.
        const bool ballistic = p->position[0] == before[0] + v[0] * dt && p->position[1] == before[1] + v[1] * dt;
        // The pull follows u = 1 - homing x remaining / life, which is 0 at 1.5 s: 1 - 1.2 x 1.5 /
        // 1.8. The small margin absorbs rounding in the summed steps around that point.
        if (p->remaining > 1.5001f) {
            // u is 0 while the life left is above 1.5: no pull at all.
            EXPECT_TRUE(ballistic) << "remaining " << p->remaining;
            ++ballisticSteps;
        } else if (!ballistic) {
            ++homingSteps;
            lastDistance = std::hypot(p->position[0] - 10.0f, p->position[1] - 5.0f);
        }
    }
    EXPECT_EQ(ballisticSteps, 11);  // 1.8 - 11 x 0.025 = 1.525
    EXPECT_GT(homingSteps, 40);
    EXPECT_LT(lastDistance, 0.05f);
    // u > 0.95 zeroes the life (remaining < 0.075); the next step frees it.
    EXPECT_GE(freedBelow, 0.0f);
    EXPECT_LT(freedBelow, 0.075f + dt);
    // One credit only, with the flag true for a token that arrived; credits made at destruction
    // carry false.
    EXPECT_EQ(flight.sink.credited, (std::vector<CreditedReward>{{1, 5, true}}));
    EXPECT_EQ(flight.ui.inFlight(1), 0);
}

TEST(ParticleEmitterUi, DestructionCreditsWhatIsStillInFlightInKindOrder)
{
    particletest::RecordingRewardSink sink;
    {
        kv::ParticleEmitterUi ui(&sink);
        ui.addInFlight(1, 5);
        ui.addInFlight(0, 2);
        ui.addInFlight(5, 1);
        ui.addInFlight(4, 0);
        ui.addInFlight(3, -2);
        ui.addInFlight(2, 7);
        ui.addInFlight(6, 9);   // no such kind: ignored
        ui.addInFlight(-1, 9);
        // A token of an unknown kind dies without a credit.
        f::Particle stray;
        // Kind 9 lies outside the known kinds 0 to 5.
        stray.tag = (9 << 16) | 4;
        ui.onParticleDeath(stray);
        EXPECT_TRUE(sink.credited.empty());
    }
    // The order is fixed by kind, starting 2, 1, 0, 5, and not by the order of the calls above.
    // Kinds 4 and 3 are missing because sums of zero or less are not credited.
    EXPECT_EQ(sink.credited,
              (std::vector<CreditedReward>{{2, 7, false}, {1, 5, false}, {0, 2, false}, {5, 1, false}}));
}

TEST(ParticleEmitterUi, NoTargetSpawnsNothingAndRecycledTokensLoseTheirTag)
{
    TokenFlight flight;
    kv::ParticleEmitterDef d = emitterQuietDef();
    d.emitterClass = 1;
    f::ParticleEmitterState noTarget;
    EXPECT_TRUE(flight.ui.spawnParticle(flight.pool, noTarget, d, kEmitterOrigin, kEmitterUp, 0.0f, 1.0f) == nullptr);
    flight.ui.emit(flight.pool, noTarget, d, kEmitterOrigin, kEmitterUp, 0.1f, 1.0f);
    EXPECT_EQ(flight.pool.liveCount(), 0);

    // Fill the pool past its capacity: the first token is recycled and its
    // new life must not credit the old amount.
    flight.launch();
    // The launched token plus a full capacity of spawns makes nine particles for eight slots, so
    // one slot has to be reused.
    for (int i = 0; i < flight.pool.capacity(); ++i) {
        flight.ui.spawnParticle(flight.pool, flight.state, flight.d, kEmitterOrigin, kEmitterUp, 0.0f, 1.0f);
    }
    flight.pool.clear();
    // Clearing the pool gives each live token its death call, eight in all. The amounts are 0
    // because none of these tokens was given a tag after its spawn.
    EXPECT_EQ(flight.sink.credited.size(), static_cast<size_t>(flight.pool.capacity()));
    for (const CreditedReward& c : flight.sink.credited) {
        EXPECT_EQ(c.amount, 0);
    }
    EXPECT_EQ(flight.ui.inFlight(1), 5);  // stays in flight until shutdown
}

} // namespace

namespace {

TEST(ParticleEmitterBasic, ArcSpawnsOnTheOpeningAroundTheCentreAngle)
{
    kv::VisualRandom::fill(3);
    EmitterBench bench;
    kv::ParticleEmitterDef d = emitterQuietDef();
    d.flags = kv::ParticleEmitterDef::FLAG_ARC;
    // Opening 1 rad, radius 2, centre angle 0.5 rad.
    const float arc[3] = {1.0f, 2.0f, 0.5f};
    const float at[3] = {1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 12; ++i) {
        const f::Particle* p = bench.basic.spawnParticle(bench.pool, bench.state, d, at, arc, 0.0f, 1.0f);
        const float dx = p->position[0] - 1.0f;
        const float dy = p->position[1] - 1.0f;
        const float rho = std::hypot(dx, dy);
        EXPECT_LE(rho, 2.0f + 1e-5f);
        // Close to the centre the angle is dominated by rounding, so it is not checked there.
        if (rho > 1e-3f) {
            const float theta = std::atan2(dx, -dy);  // x += sin, y -= cos
            EXPECT_GE(theta, 0.0f - 1e-4f);
            EXPECT_LE(theta, 1.0f + 1e-4f);
        }
    }
}

TEST(ParticleEmitterBasic, InheritedVelocityCarriesSpawnsAlongWithTheEmitter)
{
    EmitterBench bench;
    kv::ParticleEmitterDef d = emitterQuietDef();
    bench.state.velocity[0] = 2.0f;
    bench.state.velocity[2] = -1.0f;
    bench.state.age = 1.5f;
    const f::Particle* p = bench.spawnOne(d);
    // The quiet definition adds no speed of its own, so both position and velocity come from the
    // emitter state alone: 2 x 1.5 = 3 along x.
    EXPECT_FLOAT_EQ(p->position[0], 3.0f);  // velocity x emitter age
    EXPECT_FLOAT_EQ(p->position[2], -1.5f);
    EXPECT_FLOAT_EQ(p->velocity[0], 2.0f);
    EXPECT_FLOAT_EQ(p->velocity[2], -1.0f);
}

TEST(ParticleEmitterUi, TokensBounceOffTheFloorAndStrongHomingShrinksLate)
{
    struct Case {
        float homing;
        float factor;
    };
    for (const Case& c : {Case{1.0f, 0.7f}, Case{2.5f, 0.5f}}) {
        SCOPED_TRACE(c.homing);
        TokenFlight flight;
        f::Particle* p = flight.launch();
        p->homingRate = c.homing;
        p->remaining = p->lifetime;  // u = 0 for homing 1: no pull
        // Below the floor and still falling, which triggers the bounce. The velocity turns round
        // and loses part of its size: -2 becomes 1.4 for weak homing and 1.0 for strong.
        // Acceleration is zeroed so that nothing else changes it.
        p->position[1] = -9.0f;
        p->velocity[1] = -2.0f;
        p->acceleration[1] = 0.0f;
        flight.ui.updateParticle(*p, 0.01f);
        if (c.homing < 2.0f) {
            EXPECT_FLOAT_EQ(p->velocity[1], 2.0f * c.factor);
        } else {
            // u is 0 here too (1 - 2.5 < 0), so the velocity is unscaled.
            EXPECT_FLOAT_EQ(p->velocity[1], 2.0f * c.factor);
            const float size = p->size[0];
            // Late in the flight a strongly homing token loses a fifth of its size in one step.
            p->remaining = 0.2f * p->lifetime;
            flight.ui.updateParticle(*p, 0.01f);
            EXPECT_FLOAT_EQ(p->size[0], size * 0.8f);
        }
    }
}

} // namespace
