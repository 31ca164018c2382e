/*
 * Checks how the particle pool sizes itself, hands out particles, ages them and kills them. Each
 * test builds its own pool, and the tests that care about callbacks hang a recording emitter on
 * the spawned particles, because a fresh particle has none. The recorded pointers are then
 * compared, in order, with those that spawn returned, which pins down the order of the live list
 * and of reuse.
 */
#include "engine/gfx/ParticlePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the pool asks of a particle's emitter.
class PoolRecordingEmitter : public f::ParticleEmitter {
public:
    bool emit(f::ParticlePool&, f::ParticleEmitterState&, const kv::ParticleEmitterDef&, const float*, const float*,
              float, float) override
    {
        return false;
    }
    void updateParticle(f::Particle& particle, float) override { updated.push_back(&particle); }
    void onParticleDeath(f::Particle& particle) override { died.push_back(&particle); }

    std::vector<f::Particle*> updated;
    std::vector<f::Particle*> died;
};

TEST(ParticlePool, CapacityFollowsTheDeviceClass)
{
    struct Case {
        int requested;
        int deviceClass;
        int capacity;
    };
    // Class 0 keeps a quarter (128 gives 32), class 1 three quarters (96), class 2 and the 7 above
    // it the whole request. The result never drops below 2 here, even for a request of 0 or -5.
    const Case cases[] = {
        {128, 0, 32}, {128, 1, 96}, {128, 2, 128}, {128, 7, 128}, {8, 0, 2}, {1, 2, 2}, {0, 2, 2}, {-5, 2, 2},
    };
    for (const Case& c : cases) {
        f::ParticlePool pool(c.requested, c.deviceClass);
        EXPECT_EQ(pool.capacity(), c.capacity) << c.requested << " on class " << c.deviceClass;
        EXPECT_EQ(pool.liveCount(), 0);
    }
    EXPECT_EQ(f::ParticlePool(128).capacity(), 128);  // full size until the device profile says otherwise
}

TEST(ParticlePool, FullPoolRecyclesTheOldestWithoutADeathCall)
{
    PoolRecordingEmitter emitter;
    f::ParticlePool pool(4, 2);
    std::vector<f::Particle*> spawned;
    for (int i = 0; i < 5; ++i) {
        f::Particle* p = pool.spawn();
        ASSERT_NE(p, nullptr);
        p->emitter = &emitter;
        spawned.push_back(p);
    }
    // All 4 places are taken, so the fifth spawn takes over the first particle: same pointer,
    // count still 4.
    EXPECT_EQ(spawned[4], spawned[0]);
    EXPECT_EQ(pool.liveCount(), 4);
    EXPECT_TRUE(emitter.died.empty());
    // The recycled particle is now the newest; the second spawn the oldest.
    EXPECT_EQ(pool.newest(), spawned[0]);
    EXPECT_EQ(pool.oldest(), spawned[1]);
    int walked = 0;
    // Ending after exactly 4 steps shows that recycling relinked the particle and left neither a
    // loop nor a gap.
    for (f::Particle* p = pool.newest(); p; p = p->previous) {
        ++walked;
    }
    EXPECT_EQ(walked, 4);
}

TEST(ParticlePool, LifeExactlyZeroIsUpdatedAndBelowZeroDiesOnce)
{
    PoolRecordingEmitter emitter;
    f::ParticlePool pool(8, 2);
    f::Particle* exact = pool.spawn();
    f::Particle* over = pool.spawn();
    f::Particle* young = pool.spawn();
    // Less the step of 0.5 these become 0, -0.25 and 2.5. The values are exact in binary, so the
    // comparison with 0.0f below needs no tolerance.
    exact->remaining = 0.5f;
    over->remaining = 0.25f;
    young->remaining = 3.0f;
    for (f::Particle* p : {exact, over, young}) {
        p->emitter = &emitter;
    }
    pool.update(0.5f);
    // Newest first: young, then over (dies), then exact (left at 0: moved).
    EXPECT_EQ(emitter.updated, (std::vector<f::Particle*>{young, exact}));
    EXPECT_EQ(emitter.died, std::vector<f::Particle*>{over});
    EXPECT_EQ(exact->remaining, 0.0f);
    EXPECT_EQ(pool.liveCount(), 2);
    // The dead particle is the one handed out next.
    EXPECT_EQ(pool.spawn(), over);
}

TEST(ParticlePool, ClearKillsEveryLiveParticleAndNextSpawnIsTheLastKilled)
{
    PoolRecordingEmitter emitter;
    f::ParticlePool pool(6, 2);
    std::vector<f::Particle*> live;
    for (int i = 0; i < 3; ++i) {
        live.push_back(pool.spawn());
        live.back()->emitter = &emitter;
    }
    pool.clear();
    EXPECT_EQ(pool.liveCount(), 0);
    EXPECT_EQ(pool.newest(), nullptr);
    // Killed newest first, so the oldest was killed last.
    EXPECT_EQ(emitter.died, (std::vector<f::Particle*>{live[2], live[1], live[0]}));
    // Freed particles are reused last in, first out.
    EXPECT_EQ(pool.spawn(), live[0]);
    EXPECT_EQ(pool.liveCount(), 1);
}

TEST(ParticlePool, FreshParticlesCarryTheCreationValues)
{
    f::ParticlePool pool(3, 2);
    const f::Particle* p = pool.spawn();
    EXPECT_EQ(p->size[0], 0.1f);
    EXPECT_EQ(p->size[1], 0.1f);
    EXPECT_EQ(p->remaining, 1.0f);
    EXPECT_EQ(p->lifetime, 1.0f);
    EXPECT_EQ(p->colour[3], 1.0f);
    EXPECT_EQ(p->emitter, nullptr);
    EXPECT_EQ(p->definition, nullptr);
}

} // namespace
