// Particles and animation: one manager frame (update, then sprite writing)
// with pool 0 full (512) and 20 running emitters (goal under 0.2 ms); pool
// spawn and kill (goal under 20 ns); bone matrices of 16 bones (goal under
// 2 us); update and draw of a 50-node animation tree (goal under 20 us).
// Sprite writing runs on the dummy graphics platform: the figure is the
// CPU work of the frame, not the GPU's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/anim/UIAnim.h"
#include "engine/gfx/BoneMatrices.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/particles/ParticleManager.h"
#include "foundation/models/Animation.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/VisualRandom.h"

namespace {

// Times the per-frame work of effects and animation without a real GPU. The manager benchmark
// needs the data pack and the dummy platform, and tops up its particles and emitters before each
// update and draw. The other three build their input in code: a pool with one particle coming and
// going, a chain of bones posed by an animation player, and a tree of animated nodes drawn into a
// sink. These three vectors place the effects spawned by the first one.
const float kBenchAt[3] = {0.0f, 0.0f, 0.0f};
const float kBenchUp[3] = {0.0f, 1.0f, 0.0f};
const float kBenchStill[3] = {0.0f, 0.0f, 0.0f};

void BM_ParticleManagerFrame(benchmark::State& state)
{
    f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
    if (f::ResourcePack::open("data.bin", 0) != 0) {
        state.SkipWithError("no sample data pack");
        return;
    }
    f::GfxPlatform::create(2);
    f::setScreenSize(320, 180, 1.0f);
    f::createGfxState(2);
    kv::VisualRandom::fill(1);
    {
        // The manager lives in an inner block so that it is destroyed before the graphics state
        // and the platform are taken down below.
        kv::ParticleManager manager;
        manager.init(2);
        // Long-lived particles keep pool 0 full; the emitters recycle them.
        kv::ParticleEmitterDef filler;
        filler.lifeVal = 1.0e6f;
        f::ParticleEmitterState fillState;
        const int trail = 1;
        for (auto _ : state) {
            // The first pass fills the whole pool and later ones replace just what has died, so
            // each update starts with the pool full. The refilling is counted in the time.
            while (manager.pool(0)->liveCount() < manager.pool(0)->capacity()) {
                manager.basicEmitter()->spawnParticle(*manager.pool(0), fillState, filler, kBenchAt, kBenchUp, 0.0f,
                                                      1.0f);
            }
            // Effects that have run out are replaced here, so the update sees at least 20 running
            // emitters each time.
            while (manager.runningEmitters().size() < 20) {
                manager.spawnEffect(trail, kBenchAt, kBenchUp, kBenchStill, 1.0f);
            }
            manager.update(1.0f / 60.0f);
            manager.draw(0);
            benchmark::DoNotOptimize(manager.pool(0)->newest());
        }
        state.counters["live"] = manager.pool(0)->liveCount();
    }
    // Taken down in the reverse order of the setup: state, platform, then the pack.
    f::destroyGfxState();
    f::GfxPlatform::destroyCurrent();
    f::ResourcePack::close(0);
}
BENCHMARK(BM_ParticleManagerFrame)->Unit(benchmark::kMicrosecond);

// The emitter a benchmark's particles point to: moves and buries nothing.
class BenchQuietEmitter : public f::ParticleEmitter {
public:
    bool emit(f::ParticlePool&, f::ParticleEmitterState&, const kv::ParticleEmitterDef&, const float*, const float*,
              float, float) override
    {
        return false;
    }
    void updateParticle(f::Particle&, float) override {}
    void onParticleDeath(f::Particle&) override {}
};

void BM_ParticlePoolSpawnKill(benchmark::State& state)
{
    f::ParticlePool pool(128, 2);
    BenchQuietEmitter emitter;
    for (auto _ : state) {
        f::Particle* p = pool.spawn();
        // The particle gets an emitter whose death handler is empty, so killing it costs the
        // pool's own work and no effect code.
        p->emitter = &emitter;
        benchmark::DoNotOptimize(p);
        // Killed in the pass that spawned it, so there is at most one live particle and spawn does
        // not meet a full pool.
        pool.kill(p);
    }
}
BENCHMARK(BM_ParticlePoolSpawnKill);

void BM_BoneMatrices16(benchmark::State& state)
{
    kv::Animation clip;
    clip.duration = 1.0f;
    clip.addTracks(16);
    for (auto& track : clip.tracks) {
        kv::AnimationKey a;
        a.flags = kv::AnimationKey::HAS_ROTATION | kv::AnimationKey::HAS_TRANSLATION;
        // Copies the flags as well, so both keys carry a rotation and a translation and the two
        // can be blended.
        kv::AnimationKey b = a;
        b.time = 0.5f;
        b.rotation[2] = 0.3f;
        // With 0.3 in z this makes a quaternion of nearly unit length: 0.09 + 0.9025 = 0.9925.
        b.rotation[3] = 0.95f;
        b.translation[1] = 0.1f;
        track.push_back(a);
        track.push_back(b);
    }
    kv::AnimationPlayer player;
    player.loop = true;
    player.init(&clip, 16);
    // 0.3 lies before the second key at 0.5, so the pose falls between the keys and not on one of
    // them.
    player.advance(0.3f);
    kv::ModelSkin skin;
    skin.m_root = std::make_unique<kv::ModelSkin::BoneNode>();
    kv::ModelSkin::BoneNode* node = skin.m_root.get();
    // Adds 15 nodes below the root, each the child of the one before, so bone 15 depends on all
    // the others. The offsets grow from 0.2 to 3.0.
    for (uint8_t i = 1; i < 16; ++i) {  // a chain, the deepest tree of 16
        node->children.push_back(std::make_unique<kv::ModelSkin::BoneNode>());
        node = node->children.back().get();
        node->boneIndex = i;
        node->position[1] = static_cast<float>(i) * 0.2f;
    }
    // The tree is linked by hand, so the count has to be set by hand too: the root plus 15.
    skin.m_nodeCount = 16;
    for (auto _ : state) {
        kv::computeBoneMatrices(&clip, skin, player);
        benchmark::DoNotOptimize(skin.m_bones[15][12]);
    }
}
BENCHMARK(BM_BoneMatrices16);

class BenchAnimSink : public kv::UIAnim::Listener {
public:
    // Adding up one element of each matrix makes the result depend on every drawn node, so the
    // work cannot be dropped as unused.
    void drawAnimNode(kv::UIAnim&, const float world[16]) override { sum += world[12]; }
    float sum = 0.0f;
};

void BM_AnimTree50(benchmark::State& state)
{
    kv::UIAnim root;
    std::vector<std::unique_ptr<float>> targets;
    kv::UIAnim* parent = &root;
    for (int i = 0; i < 49; ++i) {
        // Nodes 0, 7, 14 and so on up to 42 hang from the root and the rest from the node before
        // them. That makes 7 chains of 7, and 50 nodes with the root.
        kv::UIAnim* node = (i % 7 == 0 ? &root : parent)->addChild();
        node->position[0] = 0.1f * static_cast<float>(i);
        node->rotation[2] = 0.05f * static_cast<float>(i);
        // The tween writes into its own node's rotation, so that node must stay in place for as
        // long as the tween runs. The third argument runs from 0 to 18 and then repeats: node 19
        // gets 0 again.
        node->addTween(new kv::UITweenBasic(0.0f, 1.0f, i % 19, 0.0f, 1.0f, &node->rotation[1]));
        // Looping keeps the tweens working however many passes the library chooses to run.
        node->flags = kv::UIAnim::FLAG_LOOP;
        parent = node;
    }
    root.flags = kv::UIAnim::FLAG_LOOP;
    BenchAnimSink sink;
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (auto _ : state) {
        root.update(1.0f / 60.0f);
        root.draw(&sink, identity);
    }
    benchmark::DoNotOptimize(sink.sum);
    root.clear();
}
BENCHMARK(BM_AnimTree50);

} // namespace
