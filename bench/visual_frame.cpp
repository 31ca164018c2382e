// The battle world drawn: one frame of the golden battle at its tick at
// 1280 x 720 on llvmpipe (LP_NUM_THREADS=3, glFinish inside the timing;
// goal: median under 16 ms, 99th percentile under 33 ms), and 50 units
// dispatched into the body queues without drawing (goal under 1 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompVisual.h"
#include "battle/objects/GameObject.h"
#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "GfxBenchSupport.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/BodyDispatcher.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/shaders/GameShaders.h"
#include "visual/world/BattleViewState.h"
#include "visual/render/DrawnBattle.h"
#include "visual/render/EngineView.h"

namespace {

// Times drawing a seeded battle into an offscreen target, checks that drawing leaves the
// simulation unchanged, and times the unit dispatch alone. The three benchmarks share one start-up
// and skip with an error if it failed. Those that draw hand the world a view through raw pointers
// and publish the world in the global view state, then render; both links are cleared before the
// objects behind them go out of scope. The dispatch benchmark swaps in its own shader table and
// takes it out again at the end. This constant is the number of steps played before frame timing
// starts.
constexpr int32_t kFrameBenchTick = 1950;

// The whole visual start-up, once: context, shaders, packs, battle data,
// unit resources and materials.
bool frameBenchReady() {
    // The static's initialiser runs on the first call only, so its result is kept for the whole
    // process: after a failure the later benchmarks skip at once instead of trying again.
    static const bool ready = [] {
        // Set before the context exists, because llvmpipe reads the thread count when it starts
        // up. The last argument overwrites a value already in the environment, so runs stay
        // comparable.
        setenv("LP_NUM_THREADS", "3", 1);
        kvbench::startBenchGraphics();
        if (kv::createGameShaders() != 0) return false;
        kv::initModelGraphics();
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        // A nonzero result means failure, and the chain stops at the first one. The second
        // argument is the pack's slot.
        if (f::ResourcePack::open("data.bin", 0) != 0 || f::ResourcePack::open("tex_SD/RAW.bin", 1) != 0 ||
            f::ResourcePack::open("tex_SD/PVRTC.bin", 2) != 0 || f::ResourcePack::open("live.bin", 4) != 0)
            return false;
        std::string error;
        if (!kv::HeadlessBattle::loadData(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        kv::UnitResources::init();
        kv::WorldMaterials::create(0);
        kv::createSharedVisualMeshes();
        kv::loadWhiteTexture();
        return true;
    }();
    return ready;
}

// Plays and draws the battle up to kFrameBenchTick untimed, then renders that same tick again and
// again. The timed loop never steps the battle, so its samples all measure one fixed scene.
void BM_BattleFrame(benchmark::State& state) {
    if (!frameBenchReady()) {
        state.SkipWithError("visual start-up failed");
        return;
    }
    f::setScreenSize(1280, 720, 1.0f);
    f::TextureOffscreen* target = f::GfxPlatform::current()->createTextureOffscreen();
    target->init(1280, 720, f::TextureOffscreen::kDepth);
    rendertest::DrawnBattle battle(11, true);
    rendertest::EngineViewProjection view(1280.0f / 720.0f);
    rendertest::FixedWorldCamera camera(3.0f, -6.0f, 11.0f);
    battle.world()->setViewProjection(&view);
    battle.world()->setCamera(&camera);
    // The view state is global and holds a plain pointer to this battle's world, so it has to be
    // reset before the battle is destroyed.
    kv::battleViewState().world = battle.world();
    const float clear[4] = {0.35f, 0.55f, 0.75f, 1};
    // One complete frame. Finish blocks until the rendering is done, so the measured span includes
    // the rasterising and not just the issuing of commands.
    auto frame = [&] {
        target->beginRender({1280, 720}, clear);
        kv::renderBattleWorld(battle.world());
        target->endRender();
        f::gl().Finish();
    };
    // Draws after every step instead of only stepping, so whatever the renderer carries from frame
    // to frame has followed the battle, and first-use costs met on the way fall outside the
    // timing.
    for (int32_t t = 0; t < kFrameBenchTick; ++t) {
        battle.step();
        frame();
    }
    kv::RenderCounters total;
    std::vector<double> times;
    for (auto _ : state) {
        // Zeroed before the clock starts, so the counters read after the frame belong to that
        // frame alone; adding them to the totals happens after the clock has stopped.
        kv::renderCounters() = kv::RenderCounters{};
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
        const kv::RenderCounters& c = kv::renderCounters();
        total.drawCalls += c.drawCalls;
        total.triangles += c.triangles;
        total.units += c.units;
        total.queueItems += c.queueItems;
    }
    // Dividing the sums by the iteration count gives means per frame.
    const double n = static_cast<double>(state.iterations());
    state.counters["draws"] = static_cast<double>(total.drawCalls) / n;
    state.counters["triangles"] = static_cast<double>(total.triangles) / n;
    state.counters["units"] = static_cast<double>(total.units) / n;
    state.counters["queue_items"] = static_cast<double>(total.queueItems) / n;
    // Frame-time percentiles over every timed frame, in milliseconds.
    std::sort(times.begin(), times.end());
    // The percentiles are read by index from the sorted times: with 200 samples p50 is element 100
    // and p99 is element 198. The guard matters because size() - 1 would wrap around on an empty
    // vector.
    if (!times.empty()) {
        state.counters["p50_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
    // The camera and the view are declared after the battle and so are destroyed before it;
    // without these resets the world would be left holding pointers to dead objects.
    kv::battleViewState() = kv::BattleViewState{};
    battle.world()->setViewProjection(nullptr);
    battle.world()->setCamera(nullptr);
    target->destroy();
    delete target;
}
// Manual time makes the library use the seconds given to SetIterationTime, which keeps the counter
// bookkeeping out of the result.
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

// The whole seeded battle played headless and played while drawing every
// frame at 320 x 180: the checksums agree at every tick and the snapshots
// at every 1000th (a mismatch fails the run). Too long for the tests, which
// compare the opening 2400 ticks.
void BM_WholeBattleDrawnMatchesHeadless(benchmark::State& state) {
    if (!frameBenchReady()) {
        state.SkipWithError("visual start-up failed");
        return;
    }
    f::setScreenSize(320, 180, 1.0f);
    f::TextureOffscreen* target = f::GfxPlatform::current()->createTextureOffscreen();
    target->init(320, 180, f::TextureOffscreen::kDepth);
    const float clear[4] = {0, 0, 0, 1};
    int64_t ticks = 0;
    int64_t mismatches = 0;
    for (auto _ : state) {
        rendertest::DrawnBattle headless(11, false);
        rendertest::DrawnBattle drawn(11, true);
        rendertest::EngineViewProjection view(320.0f / 180.0f);
        drawn.world()->setViewProjection(&view);
        kv::battleViewState().world = drawn.world();
        // Caps the loop at 28800 steps in case the match does not end by itself. The headless
        // match alone decides when to stop; the drawn one is stepped in lockstep with it.
        constexpr int32_t kLongestBattle = 60 * 60 * 8;
        for (int32_t tick = 1; tick <= kLongestBattle && headless.match.state < kv::Match::ENDED_LOCALLY; ++tick) {
            headless.step();
            drawn.step();
            target->beginRender({320, 180}, clear);
            kv::renderBattleWorld(drawn.world());
            target->endRender();
            ++ticks;
            // A mismatch is counted and the battle plays on, so the final figure also shows how
            // long the two stayed apart.
            if (headless.match.getChecksum() != drawn.match.getChecksum()) ++mismatches;
            if (tick % 1000 == 0) {
                std::vector<uint8_t> a, b;
                headless.match.writeSnapshot(a);
                // The draw switch lives in the world's flags word: compared as headless.
                const uint32_t flags = drawn.world()->flags();
                drawn.world()->setFlags(headless.world()->flags());
                drawn.match.writeSnapshot(b);
                // Put back at once, or the drawn battle would go on stepping and rendering with
                // the headless flags.
                drawn.world()->setFlags(flags);
                if (a != b) ++mismatches;
            }
        }
        f::gl().Finish();
        kv::battleViewState() = kv::BattleViewState{};
        drawn.world()->setViewProjection(nullptr);
    }
    target->destroy();
    delete target;
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["mismatches"] = static_cast<double>(mismatches);
    if (mismatches != 0) state.SkipWithError("drawing changed the battle");
}
// A single iteration, since one pass already plays an entire battle twice.
BENCHMARK(BM_WholeBattleDrawnMatchesHeadless)->Unit(benchmark::kSecond)->Iterations(1);

// Hands out a shader that ignores everything and reports no current
// shader, so immediate parts are skipped and only the dispatch is timed.
class SilentBenchShaders final : public kv::RenderShaderTable {
public:
    f::ShaderI* use(int32_t) override { return &shader_; }
    f::ShaderI* current() override { return nullptr; }
    void release() override {}

private:
    f::ShaderI_Dummy shader_;
};

void BM_DispatchUnits(benchmark::State& state) {
    if (!frameBenchReady()) {
        state.SkipWithError("visual start-up failed");
        return;
    }
    std::vector<std::unique_ptr<kv::GameObject>> units;
    for (int i = 0; i < 50; ++i) {
        auto unit = std::make_unique<kv::GameObject>();
        // Sides alternate. With 50 units the types run from 0 to 49 without a repeat, while the
        // animation kinds below wrap at 40, so units 40 to 49 reuse kinds 0 to 9.
        unit->side = static_cast<int8_t>(i & 1);
        unit->unitType = static_cast<int8_t>(i % 72);
        const f::Matrix4 identity = f::Matrix4::identity();
        for (int k = 0; k < 16; ++k) unit->renderMatrix[k] = identity.m[k];
        auto* anim = new kv::CompUnitAnimation(unit.get(), true);
        anim->setSavedWord(kv::CompUnitAnimation::ANIMATION_KIND, static_cast<uint32_t>(i % 40));
        unit->addComponent(anim);
        unit->addComponent(new kv::CompVisual(unit.get(), true));
        units.push_back(std::move(unit));
    }
    SilentBenchShaders shaders;
    // The table is installed by pointer to a local, so it is taken out again before this function
    // returns.
    kv::setRenderShaderTable(&shaders);
    const float colour[4] = {1, 1, 1, 0};
    size_t items = 0;
    for (auto _ : state) {
        for (auto& unit : units) kv::drawUnitBody(unit.get(), shaders.use(56), colour);
        for (int q = 0; q < kv::UnitBodyQueues::kCount; ++q) items += kv::UnitBodyQueues::size(q);
        // Empties the queues for the next round; otherwise the sizes would pile up and items would
        // count earlier dispatches again.
        kv::UnitBodyQueues::clear();
    }
    state.counters["queue_items"] = static_cast<double>(items) / static_cast<double>(state.iterations());
    kv::setRenderShaderTable(nullptr);
    // The components were made with plain new and are deleted by hand, while the units they were
    // built on still exist.
    for (auto& unit : units)
        for (kv::Component* c : unit->components) delete c;
}
BENCHMARK(BM_DispatchUnits)->Unit(benchmark::kMicrosecond);

}  // namespace
