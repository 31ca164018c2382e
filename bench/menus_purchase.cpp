// The purchase popups: building the confirmation's chest view on the dummy
// graphics platform with the hub below (layout, contents, chances; goal
// under 2 ms), and the received gems popup's gem drawn on the headless
// context (reported).

#include <benchmark/benchmark.h>

#include "GfxBenchSupport.h"
#include "HubBenchSupport.h"
#include "engine/gfx/Draw2D.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "menus/shop/UIGemRenderer.h"
#include "visual/resources/ModelGraphics.h"
#include "menus/shop/StateMenuShopConfirm.h"

namespace {

void BM_ShopConfirmChestBuild(benchmark::State& state)
{
    hubbench::HubBenchHome home;
    auto* confirm = static_cast<kv::StateMenuShopConfirm*>(f::StateMachine::getState(kv::StateMenuShopConfirm::Id));
    if (confirm == nullptr) {
        state.SkipWithError("no confirmation registered");
        return;
    }
    for (auto _ : state) {
        kv::StateMenuShopConfirm::prepareChestPreview(4, 8, 5, 0, "");
        confirm->enter(false);
        benchmark::DoNotOptimize(confirm->dropChance(1));
        confirm->exit(true);
    }
}
BENCHMARK(BM_ShopConfirmChestBuild)->Unit(benchmark::kMicrosecond);

// The gem itself on the headless GL context (Mesa llvmpipe): outline and
// model passes in the node's viewport, then the finish of the frame.
void BM_GemRendererOnHeadlessGl(benchmark::State& state)
{
    kvbench::startBenchGraphics();
    f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
    if (f::ResourcePack::open("data.bin", 0) != 0 || f::ResourcePack::open("tex_SD/RAW.bin", 1) != 0) {
        state.SkipWithError("no packs");
        return;
    }
    kv::initModelGraphics();
    f::g_screenMetrics.fovDegrees = 45.0f;
    f::g_screenMetrics.nearDistance = 1.0f;
    f::g_screenMetrics.farDistance = 80.0f;
    {
        kv::UIGemRenderer gem;
        gem.prepare(0);
        if (!gem.hasModel()) {
            state.SkipWithError("no gem model");
        }
        f::UINode node;
        node.w = 300.0f;
        node.h = 300.0f;
        f::Matrix4 at = f::Matrix4::identity();
        at.m[12] = f::g_screenMetrics.uiWidth * 0.5f;
        at.m[13] = f::g_screenMetrics.uiHeight * 0.5f;
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (auto _ : state) {
            gem.render(&node, at, white);
            f::gl().Finish();
        }
        gem.release();
    }
    kv::shutdownModelGraphics();
    f::ResourcePack::close(1);
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
}
BENCHMARK(BM_GemRendererOnHeadlessGl)->Unit(benchmark::kMicrosecond);

}  // namespace
