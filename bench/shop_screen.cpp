// The shop tab on the dummy graphics platform over a scripted home with a
// generated shop day. Goals: a list build of about 50 cells from cloned
// templates under 3 ms; one frame drawing twelve visible item cells under
// 0.2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "online/services/BillingProvider.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/shop/ScreenShop.h"
#include "support/ScriptedHome.h"

#include "RulesBenchSupport.h"
#include "ScreensBenchSupport.h"

namespace {

// The packs, texts, UI definitions, product table, a home with a shop day
// and the shop screen loaded into its page.
struct ShopBench {
    explicit ShopBench(benchmark::State& state) : base(state)
    {
        if (!base.ok) {
            return;
        }
        th::billingProvider().load();
        base.home->getShop()->generateShop(base.home, 12345, 3);
        base.enter();
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/screen/shop.txt", &root, true, &error);
        page = root.findChild("SCREEN0", true);
        screen = std::make_unique<kv::ScreenShop>();
        screen->loadIntoParent(page, 1.0f);
        ready = page != nullptr && screen->list() != nullptr;
        if (!ready) {
            state.SkipWithError("the shop page did not load");
        }
    }
    ~ShopBench()
    {
        if (screen != nullptr) {
            screen->unload();
        }
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        th::billingProvider().clear();
    }

    screensbench::ScriptedHomeBench base;  // first made, last gone
    kv::RecordingScreenServices& services = base.services;
    f::UINode root;
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenShop> screen;
    bool ready = false;
};

void BM_ShopListBuild(benchmark::State& state)
{
    ShopBench bench(state);
    if (!bench.ready) {
        return;
    }
    for (auto _ : state) {
        bench.screen->clearList();
        bench.screen->buildList(false);
        state.PauseTiming();
        f::UINode::processDeferred();
        bench.services.calls.clear();
        state.ResumeTiming();
    }
    int64_t cells = 0;
    for (const kv::ShopListRow& row : bench.screen->rows()) {
        cells += row.cell != nullptr;
    }
    state.counters["rows"] = static_cast<double>(bench.screen->rows().size());
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_ShopListBuild);

// Twelve item cells (four visual rows) with their bars, as the list draws them.
void BM_ShopFrameTwelveCells(benchmark::State& state)
{
    ShopBench bench(state);
    if (!bench.ready) {
        return;
    }
    bench.screen->buildList(false);
    std::vector<int32_t> items;
    for (size_t i = 0; i < bench.screen->rows().size() && items.size() < 12; ++i) {
        if (bench.screen->rows()[i].cell != nullptr) {
            items.push_back(static_cast<int32_t>(i));
        }
    }
    const float colour[4] = {1, 1, 1, 1};
    for (auto _ : state) {
        bench.screen->update(1.0f / 60.0f);
        for (size_t i = 0; i < items.size(); ++i) {
            const f::Vector3 at{300.0f + 220.0f * static_cast<float>(i % 3), 200.0f + 250.0f * static_cast<float>(i / 3),
                                0.0f};
            bench.screen->drawItem(items[i], at, f::Size2{220.0f, 250.0f}, colour, false, 1.0f);
        }
    }
    state.counters["cells"] = static_cast<double>(items.size());
}
BENCHMARK(BM_ShopFrameTwelveCells);

}  // namespace
