// The aim: one 3 s trajectory preview over the sample level (at most 45
// ray casts; goal under 50 us), the whole aim drawing of a frame into a
// 1280 x 720 target on llvmpipe, and four launch previews advanced and drawn.
#include <benchmark/benchmark.h>

#include "BattleBenchSupport.h"
#include "GfxBenchSupport.h"
#include "battle/match/Match.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "visual/aim/GlAimPainter.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"

namespace {

// The sample battle against the built-in opponent, past its countdown.
struct AimBenchBattle {
    AimBenchBattle()
    {
        // The unit system and resources are handed over before start(), and the members are
        // declared so that both outlive the match.
        match.setUnitSystem(&units);
        match.setResources(&resources);
        match.mode = 2;
        // A fixed seed makes the battle start the same way on each run, so results can be
        // compared.
        match.settings.seedOverride = 5;
        match.start(false, false);
        match.setOptions(2, 5, 2, -1, 0, -1);
        const kv::Match::PlayerLevelRecord levels[2] = {{3, nullptr}, {3, nullptr}};
        match.setPlayerLevels(levels, 2);
        int32_t decks[2][8];
        for (int32_t i = 0; i < 16; ++i) {
            // The upper 16 bits hold 1 and the lower 16 the card index from 0 to 15. Index 9 is
            // stored in decks[1][1] as 65536 + 9 = 65545.
            decks[i / 8][i % 8] = static_cast<int32_t>((1u << 16) | static_cast<uint32_t>(i));
        }
        match.setDecks(&decks[0][0], 2);
        // The countdown is given in ticks at 60 per second, so 3 seconds would be 180.
        ok = match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60) == kv::Match::PREPARE_OK;
        // Plays through the countdown in steps of one tick. The limit of 2000 ticks, about 33 s,
        // ends the loop if the match never reaches RUNNING.
        while (ok && match.state != kv::Match::RUNNING && match.tick < 2000) {
            match.update(1.0f / 60.0f);
        }
        kv::battleViewState().world = match.world;
        kv::battleViewState().localPlayerIndex = 0;
    }
    ~AimBenchBattle()
    {
        // The shared view state is cleared first, so it no longer points to the world when the
        // match is stopped.
        kv::battleViewState() = kv::BattleViewState();
        match.stop();
    }
    kv::UnitLayer units;
    kv::CatalogueResources resources;
    kv::Match match;
    bool ok = false;
};

void BM_SimulateTrajectory3s(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("no sample data");
        return;
    }
    AimBenchBattle battle;
    kv::TrajectoryPath path;
    // The path's storage is allocated once and reused, so the loop does not measure this
    // allocation.
    path.allocate();
    kv::TrajectoryScene scene;
    scene.world = battle.match.world->physics().world();
    // A high lob from the left sling that stays up for the whole 3 s.
    const float start[2] = {-18.0f, 2.0f};
    const float velocity[2] = {5.0f, 16.0f};
    int32_t casts = 0;
    for (auto _ : state) {
        casts = kv::simulateTrajectory(path, scene, start, start, velocity, false, 0, 0.0f, 1.0f, 3.0f);
        benchmark::DoNotOptimize(path.rows[0].points.data());
    }
    // The counters describe the last simulation; every iteration has the same input, so they stand
    // for the others too.
    state.counters["casts"] = casts;
    state.counters["points"] = path.rows[0].pointCount();
}
BENCHMARK(BM_SimulateTrajectory3s)->Unit(benchmark::kMicrosecond);

void BM_DrawAim720p(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("no sample data");
        return;
    }
    // Graphics are started before the battle and the sling, and before the current platform is
    // asked for a target.
    kvbench::startBenchGraphics();
    AimBenchBattle battle;
    kv::SlingController sling;
    sling.onBattleStart();
    sling.selectCard(kv::prototypeCatalogue().unitPrototype(0), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    sling.beginAim(p[0], p[1]);
    // The drag ends 2.4 to the left of the launch point and 1.8 above it, a pull of length 3. The
    // aim is set once here, and each frame draws it again.
    sling.endDrag(p[0] - 2.4f, p[1] + 1.8f, 0);
    f::TextureOffscreen* target = f::GfxPlatform::current()->createTextureOffscreen();
    target->init(1280, 720, 0);
    f::setPerspectiveProjection(40.0f, 1280.0f / 720.0f, 1.0f, 200.0f);
    f::setViewLookAt(f::Vector3{-2.0f, 0.0f, 40.0f}, f::Vector3{-2.0f, 0.0f, 0.0f}, f::Vector3{0.0f, 1.0f, 0.0f});
    const float clear[4] = {0, 0, 0, 1};
    {
        // The inner block destroys the painter while the graphics and the target still exist. It
        // is unregistered first, so no pointer to it remains.
        kv::GlAimPainter painter;
        kv::setAimPainter(&painter);
        for (auto _ : state) {
            target->beginRender({1280, 720}, clear);
            sling.drawAim(2);
            target->endRender();
            // Waits until the drawing is complete. Without this the loop could measure only the
            // issuing of commands.
            f::gl().Finish();
        }
        kv::setAimPainter(nullptr);
    }
    target->destroy();
    delete target;
    sling.onBattleStop();
}
BENCHMARK(BM_DrawAim720p)->Unit(benchmark::kMillisecond);

void BM_DrawFourLaunchPreviews(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("no sample data");
        return;
    }
    AimBenchBattle battle;
    // Positions are 16.16 fixed-point, so -18 is stored as -18 * 65536 = -1179648.
    const int32_t aim[4] = {-18 * 65536, 3 * 65536, -21 * 65536, 2 * 65536};
    for (auto _ : state) {
        state.PauseTiming();
        // The previews are rebuilt with the timer paused, so every timed call starts from the same
        // four. They alternate between 0 and 1 in the first argument and use 2 to 5 in the second.
        kv::clearLaunchPreviews();
        for (int32_t i = 0; i < 4; ++i) {
            kv::updateLaunchPreview(i & 1, 2 + i, 0, battle.match.tick, aim, 1);
        }
        state.ResumeTiming();
        kv::drawLaunchPreviews();
    }
    // The previews are kept outside this function, so they are cleared to leave none for later
    // benchmarks.
    kv::clearLaunchPreviews();
}
BENCHMARK(BM_DrawFourLaunchPreviews)->Unit(benchmark::kMicrosecond);

}  // namespace
