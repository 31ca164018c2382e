// The menus' 3D: one step of a pre-match banner's 10 x 7 cloth (goal under
// 20 us), the main page's chest widgets, the chest opening's scene and its
// tokens' layers, the trophy road's figures.
#include <benchmark/benchmark.h>

#include "visual/menu/FlagCloth.h"

#include <memory>
#include <string>
#include <vector>

#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UINode.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "GfxBenchSupport.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/menu/ChestModels.h"
#include "visual/menu/ChestWorld.h"
#include "visual/menu/UINodeItemChest.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/world/BattleWorld.h"
#include "visual/resources/UnitResources.h"
#include "visual/shaders/GameShaders.h"

namespace {

void BM_FlagClothStep(benchmark::State& state)
{
    kv::FlagCloth cloth;
    kv::FlagCloth::Parameters parameters;
    parameters.offset[0] = -29.6f;
    cloth.build(parameters);
    float anchor[3] = {-29.6f, -3.4f, 0.0f};
    int32_t frame = 0;
    for (auto _ : state) {
        // The slide moves the anchor as the pre-match state does.
        anchor[0] = -29.6f + 0.01f * static_cast<float>(frame++ % 2000);
        cloth.update(anchor, 1.0f / 60.0f);
        benchmark::DoNotOptimize(cloth.points().data());
    }
}
BENCHMARK(BM_FlagClothStep);

// The main page's seven chest widgets at 1280 x 720 on llvmpipe: crown,
// free, second free and four slots, ready and spinning (goal under 8 ms).
// The game's shaders, the sample packs and the battle's data on the headless
// context, as the menus draw with them; false (the benchmark skipped) when
// something is missing.
bool startMenuDrawing(benchmark::State& state)
{
    kvbench::startBenchGraphics();
    kv::initModelGraphics();
    f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
    std::string error;
    const bool ready = kv::createGameShaders() == 0 && f::ResourcePack::open("data.bin", 0) == 0 &&
                       f::ResourcePack::open("tex_SD/RAW.bin", 1) == 0 &&
                       f::ResourcePack::open("tex_SD/PVRTC.bin", 2) == 0 &&
                       f::ResourcePack::open("live.bin", 4) == 0 && kv::HeadlessBattle::loadData(error);
    if (!ready) {
        state.SkipWithError(("the sample packs or shaders are missing " + error).c_str());
        return false;
    }
    kv::UnitResources::init();
    f::Draw2D::init();
    f::g_screenMetrics.fovDegrees = 45.0f;
    return true;
}

void stopMenuDrawing()
{
    kv::UnitResources::shutdown();
    kv::HeadlessBattle::releaseData();
    for (int32_t slot : {0, 1, 2, 4}) {
        f::ResourcePack::close(slot);
    }
    f::File::setBundleDirectory(nullptr);
}

void BM_SevenChestWidgets720p(benchmark::State& state)
{
    if (!startMenuDrawing(state)) {
        return;
    }
    kv::ChestModels::build();
    std::unique_ptr<f::TextureOffscreen> target(f::GfxPlatform::current()->createTextureOffscreen());
    target->init(1280, 720, f::TextureOffscreen::kDepth);
    f::setScreenSize(1280, 720, 1.0f);
    // Where the hub puts them: two panels above, four slots below.
    const struct {
        float x, y, w, h;
        int32_t kind, row;
    } places[] = {{205, 150, 300, 150, 0, 1},  {205, 150, 300, 150, 1, 1},  {1075, 150, 300, 150, 2, 2},
                  {245, 395, 240, 165, 3, 3},  {508, 395, 240, 165, 4, 4},  {771, 395, 240, 165, 5, 9},
                  {1034, 395, 240, 165, 6, 16}};
    std::vector<std::unique_ptr<f::UINode>> slots;
    std::vector<kv::UINodeItemChest*> chests;
    std::vector<f::Matrix4> at;
    for (const auto& p : places) {
        slots.push_back(std::make_unique<f::UINode>());
        slots.back()->w = p.w;
        slots.back()->h = p.h;
        chests.push_back(kv::UINodeItemChest::create(slots.back().get(), p.kind, p.row, 0, 0.0f));
        chests.back()->setProgress(false, 1.0f);
        f::Matrix4 m = f::Matrix4::identity();
        m.m[12] = p.x;
        m.m[13] = p.y;
        at.push_back(m);
    }
    const float clear[4] = {0.2f, 0.3f, 0.25f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (auto _ : state) {
        target->beginRender({1280, 720}, clear);
        for (size_t i = 0; i < chests.size(); ++i) {
            chests[i]->draw(at[i], white);
        }
        target->endRender();
        f::gl().Finish();
    }
    slots.clear();
    target->destroy();
    kv::ChestModels::release(true);
    stopMenuDrawing();
}
BENCHMARK(BM_SevenChestWidgets720p)->Unit(benchmark::kMillisecond);

// The chest scene opened on a rare card and 37 gold, then one frame: the
// world's step, the trees, the tokens and the world render at 1280 x 720
// on llvmpipe (goal under 16 ms).
void BM_ChestSceneFrame720p(benchmark::State& state)
{
    if (!startMenuDrawing(state)) {
        return;
    }
    kv::createSharedVisualMeshes();
    kv::loadWhiteTexture();
    std::unique_ptr<f::TextureOffscreen> target(f::GfxPlatform::current()->createTextureOffscreen());
    target->init(1280, 720, f::TextureOffscreen::kDepth);
    f::setScreenSize(1280, 720, 1.0f);
    kv::setBattleViewport(1280.0f, 720.0f);
    {
        kv::ChestWorld scene;
        scene.preloadUnit(17);
        scene.start(5, 1);
        for (int32_t i = 0; i < 66; ++i) scene.update(1.0f / 60.0f, 1.0f);
        scene.showReward({1, 17, 0, 1});
        scene.showReward({0, 0, 0, 37});
        const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (auto _ : state) {
            target->beginRender({1280, 720}, clear);
            scene.update(1.0f / 60.0f, 1.0f);
            // Keeps the reward in the air: the frame, not the landing, is timed.
            if (scene.getAnimTime() > 2.6f) scene.rewindOpening(0);
            scene.render();
            target->endRender();
            f::gl().Finish();
        }
        scene.stop(1);
    }
    target->destroy();
    kv::releaseWhiteTexture();
    kv::destroySharedVisualMeshes();
    kv::setBattleViewport(568.0f, 320.0f);
    stopMenuDrawing();
}
BENCHMARK(BM_ChestSceneFrame720p)->Unit(benchmark::kMillisecond);

// The token layers of 40 tokens for one frame: each one's collision layer
// for its depth, its drift and drawn turn (goal under 20 us).
void BM_ChestTokenLayers(benchmark::State& state)
{
    if (!startMenuDrawing(state)) {
        return;
    }
    {
        kv::ChestWorld scene;
        scene.start(1, 0);
        // 18 gold, 18 gem and 4 gold tokens.
        scene.showReward({0, 0, 0, 99});
        scene.showReward({0, 1, 0, 99});
        scene.showReward({0, 0, 0, 4});
        if (scene.tokens().size() != 40) {
            state.SkipWithError("the scene spawned no 40 tokens");
        }
        for (auto _ : state) {
            scene.updateTokens();
            benchmark::DoNotOptimize(scene.tokens().size());
        }
        scene.stop(1);
    }
    stopMenuDrawing();
}
BENCHMARK(BM_ChestTokenLayers);

}  // namespace

#include "PackBenchSupport.h"
#include "visual/menu/RendererProgress.h"

namespace {

// A frame of the trophy road's figures without drawing: 20 leaders posed by
// their idle clips and 10 chest markers (goal under 0.5 ms).
void BM_ProgressRoadFrame(benchmark::State& state)
{
    if (!packbench::openSampleDataPack()) {
        state.SkipWithError("no sample data pack");
        return;
    }
    kv::StraightProgressRoad path(60);
    kv::RendererProgress road;
    road.start(&path, {25, 75, 150, 250, 400, 550, 700, 850, 1000, 1200}, {0, 400, 800, 1100}, 1);
    std::vector<kv::RendererProgress::Player> players;
    for (int32_t i = 0; i < 20; ++i) {
        kv::RendererProgress::Player p;
        p.identity = i + 1;
        p.trophies = 50 * i;
        p.name = "Player";
        players.push_back(p);
    }
    road.setPlayers(players);
    road.setLocalTrophies(600);
    for (auto _ : state) {
        road.advance(0, 59);
        benchmark::DoNotOptimize(road.entries().data());
    }
    road.stop();
}
BENCHMARK(BM_ProgressRoadFrame);

}  // namespace
