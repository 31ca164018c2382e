/*
 * Runs the particle manager from index file to live particles. The index in the core pack names
 * graphics and effects by position; effects refer to graphics by name hash, and callers start
 * effects by number, so positions must hold even when an entry is broken. spawnEffect creates
 * running records, update turns those into particles in the pools, and a record disappears once
 * its emitter age is used up. The fixture builds its packs in the test, while the final test loads
 * the sample data of the build. Pack slot 0 is shared by both.
 */
#include "engine/particles/ParticleManager.h"

#include "foundation/models/ResourceObject.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/util/VisualRandom.h"
#include "support/BuildPaths.h"
#include "tests/support/PackFixture.h"
#include "tests/support/RecordingRewardSink.h"
#include "tools/lib/ResourcePackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

const float kManagerAt[3] = {0.0f, 0.0f, 0.0f};
const float kManagerUp[3] = {0.0f, 1.0f, 0.0f};
const float kManagerStill[3] = {0.0f, 0.0f, 0.0f};

// A core pack of text files, opened in slot 0, and a manager over it.
class ParticleManagerPack : public ::testing::Test {
protected:
    // Has to be the first call of a test, as nothing is loaded before it. An empty map gives a
    // pack without an index, which is how the missing-index case is made.
    void start(const std::map<std::string, std::string>& files)
    {
        f::ResourcePackWriter writer;
        for (const auto& [name, text] : files) {
            writer.add(name.c_str(), text.data(), static_cast<uint32_t>(text.size()),
                       f::ResourcePackWriter::KindStored);
        }
        m_dir.write("core.bin", writer.build());
        ASSERT_EQ(f::ResourcePack::open("core.bin", 0), 0);
        manager.setRewardSink(&sink);
        manager.init(2);
    }

    // An index naming the effects, in order, under "/fx/".
    static std::string index(const std::string& effects, const std::string& graphics = "[]")
    {
        // The 2D graphics are numbered first and "cube" follows them, so its index equals the
        // number of entries in the graphics argument: 0 by default.
        return R"({"Root": "/fx/", "RootResource": "/gfx2d/", "RootResource3D": "/gfx3d/", "Resources": )" + graphics +
               R"(, "Resources3D": [{"File": "cube.res", "Name": "cube"}], "Effects": )" + effects + "}";
    }
    static std::string effect(const std::string& emitters)
    {
        return R"({"Group": {"Name": "e", "Fx": [)" + emitters + "]}}";
    }

    int live(int pool) const { return manager.pool(pool)->liveCount(); }

    packtest::PackDir m_dir;
    // Declared before the manager and so destroyed after it, which keeps the sink valid for
    // rewards credited while the manager goes down.
    particletest::RecordingRewardSink sink;
    kv::ParticleManager manager;
};

TEST_F(ParticleManagerPack, IndexKeepsEveryPlaceAndResolvesGraphicHashes)
{
    start({
        {"/world/particle/Particles.json",
         index(R"([{"Name": "burst"}, {"Name": "missing"}, 4, {"Name": "trail"}])",
               R"([{"File": "spark.res", "Name": "spark"}, 5, {"File": "glow.res", "Name": "glow", "IsHw": 1}])")},
        {"/fx/burst.json", effect(R"({"Gfx": )" + std::to_string(f::murmurHash2("cube")) + "}")},
        {"/fx/trail.json", effect(R"({"Gfx": 77}, {"Gfx": )" + std::to_string(f::murmurHash2("glow")) + "}")},
    });
    // Three 2D entries, including the broken 5, plus the cube.
    ASSERT_EQ(manager.graphicCount(), 4u);
    EXPECT_EQ(manager.graphic(0)->m_name, "spark");
    EXPECT_EQ(manager.graphic(1)->m_name, "");  // a broken entry keeps its index
    EXPECT_EQ(manager.graphic(3)->m_name, "cube");
    EXPECT_EQ(manager.graphic(3)->m_modelPath, "/gfx3d/cube.res");
    EXPECT_EQ(manager.findEmitterByHash(f::murmurHash2("glow")), 2);
    // An unknown name gives 0, the same value as the first graphic.
    EXPECT_EQ(manager.findEmitterByHash(f::murmurHash2("nothing")), 0);

    ASSERT_EQ(manager.effectCount(), 4u);
    EXPECT_EQ(manager.getEffect(0)->emitters[0]->graphic, 3);
    EXPECT_TRUE(manager.getEffect(1)->emitters.empty());
    // One effect has no file and the other is not an object. Both stay as empty effects, so
    // "trail" is still number 3.
    EXPECT_TRUE(manager.getEffect(2)->emitters.empty());
    ASSERT_EQ(manager.getEffect(3)->emitters.size(), 2u);
    EXPECT_EQ(manager.getEffect(3)->emitters[0]->graphic, 0);  // unknown hash
    EXPECT_EQ(manager.getEffect(3)->emitters[1]->graphic, 2);
    // Numbers outside the list, negative ones included, fall back to effect 0 instead of failing.
    for (int outside : {4, 100, -1, -30000}) {
        EXPECT_EQ(manager.getEffect(outside), manager.getEffect(0)) << outside;
    }
    manager.spawnEffect(-5, kManagerAt, kManagerUp, kManagerStill, 1.0f);
    ASSERT_EQ(manager.runningEmitters().size(), 1u);
    // The record holds the number after the fallback, 0 and not -5.
    EXPECT_EQ(manager.runningEmitters()[0].effect, 0);
}

TEST_F(ParticleManagerPack, MissingIndexLeavesNothingToStart)
{
    start({});
    EXPECT_EQ(manager.effectCount(), 0u);
    // With no effects loaded there is no effect 0 to fall back to, so the result is null and a
    // caller has to expect that.
    EXPECT_EQ(manager.getEffect(0), nullptr);
    EXPECT_EQ(manager.findEmitterByHash(f::murmurHash2("spark")), 0);
    manager.spawnEffect(0, kManagerAt, kManagerUp, kManagerStill, 1.0f);
    EXPECT_TRUE(manager.runningEmitters().empty());
    manager.update(0.1f);
    // The pools are created even without an index; 512 is also the ceiling that the capped cases
    // of the next test run into.
    EXPECT_EQ(manager.pool(0)->capacity(), 512);
    EXPECT_EQ(manager.pool(4)->capacity(), 128);
}

TEST_F(ParticleManagerPack, EmissionStepsAndRecordLifetimes)
{
    struct Case {
        const char* name;
        const char* emitter;
        float dt;
        int afterFirst;   // live particles of pool 0 after the first update
        bool recordKept;  // the running record survives the first update
        int afterSecond;
    };
    // "EmissionRate" is the time between particles: 1.2 s at 0.5 gives 2, and 0.5 s at 0.25 gives
    // 2 per update. Zero or less means a single burst of "MaxParticles", with 2.5 rounded up to 3.
    // A record lasts as long as "EmitterAge", so "burst" is kept after the first update but does
    // not fire again. Huge counts stop at the 512 slots of pool 0.
    const Case cases[] = {
        {"rate", R"("EmissionRate": 0.5, "EmitterAge": 0)", 1.2f, 2, false, 2},
        {"burst", R"("EmissionRate": 0, "MaxParticles": 3, "EmitterAge": 2)", 0.1f, 3, true, 3},
        {"half burst", R"("EmissionRate": 0, "MaxParticles": 2.5)", 0.1f, 3, false, 3},
        {"negative rate bursts", R"("EmissionRate": -1, "MaxParticles": 4)", 0.1f, 4, false, 4},
        {"huge burst is capped", R"("EmissionRate": 0, "MaxParticles": 1e9)", 0.1f, 512, false, 512},
        {"tiny rate is capped", R"("EmissionRate": 1e-9, "EmitterAge": 100)", 0.1f, 512, true, 512},
        {"stream", R"("EmissionRate": 0.25, "EmitterAge": 100)", 0.5f, 2, true, 4},
        {"unknown pool", R"("PoolId": 9, "EmissionRate": 0, "MaxParticles": 3)", 0.1f, 0, false, 0},
        {"unknown class", R"("EmitterId": 4, "EmissionRate": 0, "MaxParticles": 3)", 0.1f, 0, false, 0},
        {"token without target", R"("EmitterId": 1, "EmissionRate": 0, "MaxParticles": 3)", 0.1f, 0, false, 0},
    };
    std::string effects = "[";
    std::map<std::string, std::string> files;
    // The names are listed in the order of the cases, so a case's index is also its effect number.
    for (size_t i = 0; i < std::size(cases); ++i) {
        effects += std::string(i ? "," : "") + "{\"Name\": \"c" + std::to_string(i) + "\"}";
        files["/fx/c" + std::to_string(i) + ".json"] =
            effect(std::string("{\"ParticleAge\": {\"Val\": {\"x\": 9}}, ") + cases[i].emitter + "}");
    }
    files["/fx/empty.json"] = effect("");
    files["/world/particle/Particles.json"] = index(effects + R"(, {"Name": "empty"}])");
    start(files);
    ASSERT_EQ(manager.effectCount(), std::size(cases) + 1);

    // The empty effect comes after the cases, so its number is their count.
    manager.spawnEffect(static_cast<int>(std::size(cases)), kManagerAt, kManagerUp, kManagerStill, 1.0f);
    EXPECT_TRUE(manager.runningEmitters().empty());  // an empty "Fx" starts nothing

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Particles of the case before are still alive, given their 9 s, and would be counted
        // again.
        manager.pool(0)->clear();
        manager.spawnEffect(static_cast<int>(i), kManagerAt, kManagerUp, kManagerStill, 1.0f);
        manager.update(c.dt);
        EXPECT_EQ(live(0), c.afterFirst);
        EXPECT_EQ(manager.runningEmitters().size(), c.recordKept ? 1u : 0u);
        manager.update(c.dt);
        EXPECT_EQ(live(0), c.afterSecond);
        // Some cases leave a record running, such as "stream", which would go on emitting into the
        // next case.
        manager.stopEmitters();
    }
    // The count runs over the whole test: the unknown pool and the unknown class, once each. A
    // token without a target also yields nothing but is not counted as skipped.
    EXPECT_EQ(manager.skippedDefinitions(), 2);
}

TEST_F(ParticleManagerPack, FixedFramesGiveTheSameParticlesEveryTime)
{
    start({
        {"/world/particle/Particles.json", index(R"([{"Name": "rich"}])")},
        {"/fx/rich.json", effect(R"(
            {"EmissionRate": 0.05, "EmitterAge": 0.6, "FrameRandom": 3, "Bitmask": 5,
             "ParticleAge": {"Val": {"x": 1}, "Rnd": {"x": 0.3}},
             "Vel": {"Val": {"x": 2, "y": 1}, "Rnd": {"x": 0.5, "y": 0.2}},
             "Angle": {"Val": {"x": 0.3}, "Rnd": {"x": 1}}, "Gravity": {"x": 0, "y": -1, "z": 0},
             "SizeStart": {"Val": {"x": 0.2, "y": 0.2}, "Rnd": {"x": 0.05, "y": 0.05}},
             "SizeEnd": {"Val": {"x": 0.6, "y": 0.5}, "Rnd": {"x": 0.1, "y": 0}},
             "Color": {"Val": {"x": 0.8, "y": 0.5, "z": 0.2}, "Rnd": {"x": 0.2, "y": 0.1, "z": 0}},
             "Fade": {"InTime": 0.2, "OutTime": 0.3, "MaxValue": 1}},
            {"EmissionRate": 0, "MaxParticles": 6, "PoolId": 1, "Bitmask": 10,
             "ParticleAge": {"Val": {"x": 2}}, "Vel": {"Val": {"x": 1}, "Rnd": {"x": 0.5}}})")},
    });
    auto run = [&] {
        // Refilling the random numbers and emptying both pools gives each run the same start. Both
        // emitters have used up their age by the end of the 40 frames, so no record is carried
        // over.
        kv::VisualRandom::fill(20240611);
        manager.pool(0)->clear();
        manager.pool(1)->clear();
        const float at[3] = {3.0f, 4.0f, 1.0f};
        const float direction[3] = {1.2f, 2.0f, 0.5f};
        const float inherited[3] = {0.5f, 0.0f, 0.1f};
        manager.spawnEffect(0, at, direction, inherited, 1.5f);
        for (int frame = 0; frame < 40; ++frame) {
            manager.update(1.0f / 60.0f);
        }
        uint32_t digest = 0;
        int count = 0;
        for (int pool = 0; pool < 2; ++pool) {
            // Each hash seeds the next, so the digest depends on the order of the particles as
            // well as on their values.
            for (const f::Particle* p = manager.pool(pool)->newest(); p; p = p->previous, ++count) {
                // Copied into one array of floats so that only these values are hashed, bit for
                // bit; the smallest change in rounding alters the digest.
                const float values[] = {p->position[0], p->position[1], p->position[2], p->size[0], p->size[1],
                                        p->rotation,    p->colour[0],   p->colour[3],   p->remaining};
                digest = f::murmurHash2(values, sizeof(values), digest) ^ p->graphic;
            }
        }
        return std::make_pair(count, digest);
    };
    const auto first = run();
    EXPECT_EQ(first.first, 18);  // 12 streamed over 0.6 s, 6 in the burst
    // Shows that a run repeats within one process; the pinned number below also ties it to earlier
    // builds. A change in the order of random draws or in the arithmetic passes the first check
    // and fails the second.
    EXPECT_EQ(run(), first);
    EXPECT_EQ(first.second, 2684445529u) << "pinned digest";
}

TEST_F(ParticleManagerPack, ShutdownCreditsTokensStillInFlight)
{
    start({});
    manager.uiEmitter()->addInFlight(1, 5);
    manager.uiEmitter()->addInFlight(3, 2);
    // A live token is dropped without its death call: only the in-flight sum credits.
    f::ParticleEmitterState state;
    const float target[3] = {1.0f, 1.0f, 0.0f};
    // Without a target the UI emitter would return no token.
    state.target = target;
    kv::ParticleEmitterDef d;
    f::Particle* token =
        manager.uiEmitter()->spawnParticle(*manager.pool(2), state, d, kManagerAt, kManagerUp, 0.0f, 1.0f);
    ASSERT_NE(token, nullptr);
    // The tag repeats the 5 already added in flight. Had shutdown also run the token's death call,
    // kind 1 would be credited twice.
    token->tag = (1 << 16) | 5;
    manager.shutdown();
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(sink.credited,
              (std::vector<particletest::CreditedReward>{{1, 5, false}, {3, 2, false}}));
    manager.update(0.1f);  // harmless once shut down
    // Checks that a late caller can still ask for an effect: no record is created after shutdown.
    manager.spawnEffect(0, kManagerAt, kManagerUp, kManagerStill, 1.0f);
    EXPECT_TRUE(manager.runningEmitters().empty());
}

} // namespace

namespace {

// The sample effects of the build's data pack: every graphic hash resolves
// and every effect keeps its index.
TEST(ParticleSampleData, IndexEffectsAndGraphicsLoadFromTheDataPack)
{
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    {
        // Lives in its own scope so that the manager is destroyed before the pack in slot 0 is
        // closed.
        kv::ParticleManager manager;
        manager.init(2);
        // Six sprites, the debris tile, the six reward tokens the menus fly
        // to their counters (found by name hash), then the seal break's chip.
        ASSERT_EQ(manager.graphicCount(), 14u);
        for (size_t i = 0; i < manager.graphicCount(); ++i) {
            EXPECT_TRUE(manager.graphic(i)->hasMeshes()) << manager.graphic(i)->m_name;
        }
        struct Expect {
            int effect;
            const char* name;
            int graphic;  // of the first emitter
            int pool;
            // Most rows leave this out and expect one emitter; only the effects with two name it.
            size_t emitters = 1;
        };
        const Expect expected[] = {{0, "burst", 0, 0},
                                   {1, "trail", 0, 0},
                                   {2, "arc", 0, 0},
                                   {3, "frames", 1, 0},
                                   {4, "debris", 6, 1},
                                   {5, "token", 5, 2},
                                   {10, "hit", 0, 0},
                                   {13, "explosion", 0, 0, 2},
                                   {15, "goal_own", 0, 0},
                                   {16, "goal", 0, 0},
                                   {19, "tower_down", 0, 0, 2},
                                   {38, "tower_pieces0", 6, 1},
                                   {39, "tower_pieces1", 6, 1},
                                   {40, "tower_pieces2", 6, 1},
                                   {73, "chest_card0", 0, 0},
                                   {74, "chest_card1", 0, 0},
                                   {75, "chest_card2", 0, 0},
                                   {76, "chest_card3", 0, 0},
                                   {77, "seal_break", 13, 0, 2}};
        // The battle's effects are appended up to 40, the chest scene's
        // card bursts at 73-76 and the story seal's break at 77; the indices
        // between them hold quiet effects so that no index moves.
        ASSERT_EQ(manager.effectCount(), 78u);
        // The first and last places of the gap from 41 to 72 are sampled, along with number 6.
        EXPECT_TRUE(manager.getEffect(6)->emitters.empty());
        EXPECT_TRUE(manager.getEffect(41)->emitters.empty());
        EXPECT_TRUE(manager.getEffect(72)->emitters.empty());
        for (const char* name : {"3D_Gem_00", "3D_Coin_00", "3D_Xp_00", "3D_Trophy_00", "3D_Gear_00", "3D_Spark_00",
                                 "seal_chip"}) {
            // Hashed with an explicit length and the seed for names, as a check that this form
            // finds the same entries as the index names.
            const uint8_t graphic = manager.findEmitterByHash(
                f::murmurHash2(name, static_cast<int32_t>(std::strlen(name)), f::NAME_HASH_SEED));
            // The reward tokens start at 7, after six sprites and the tile. The bound also catches
            // a name that was not found, since that gives 0.
            EXPECT_GE(graphic, 7) << name;
            EXPECT_EQ(manager.graphic(graphic)->m_name, name);
        }
        for (const Expect& e : expected) {
            const kv::ParticleEffectDef* effect = manager.getEffect(e.effect);
            // Comparing the name catches a shifted index and also the silent fallback to effect 0.
            EXPECT_EQ(effect->name, e.name);
            ASSERT_EQ(effect->emitters.size(), e.emitters) << e.name;
            EXPECT_EQ(effect->emitters[0]->graphic, e.graphic) << e.name;
            EXPECT_EQ(effect->emitters[0]->pool, e.pool) << e.name;
        }
        manager.spawnEffect(0, kManagerAt, kManagerUp, kManagerStill, 1.0f);
        manager.spawnEffect(4, kManagerAt, kManagerUp, kManagerStill, 1.0f);
        // One frame is enough for both bursts: 24 sprites in pool 0 from effect 0 and 6 pieces in
        // pool 1 from effect 4.
        manager.update(1.0f / 60.0f);
        EXPECT_EQ(manager.pool(0)->liveCount(), 24);
        EXPECT_EQ(manager.pool(1)->liveCount(), 6);
    }
    // The pack slot and the bundle directory outlive the test, so both are put back for the tests
    // that run after it in the same process.
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
}

} // namespace
