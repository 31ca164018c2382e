// The UI tree on a generated layout of 2,000 nodes (40 panels of 49 nodes
// under a screen root). Goals: loading under 10 ms; a findChild miss and the
// touch search under 20 us each; one render pass on the dummy platform
// under 0.2 ms.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <string>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIFiles.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"

namespace {

std::string uiBenchLayout()
{
    std::string text = "{\"childs\": [{\"Node\": {\"name\": \"4294967295\"}, \"childs\": [";
    int count = 1;
    for (int panel = 0; panel < 40; ++panel) {
        const int px = 20 + (panel % 8) * 48;
        const int py = 20 + (panel / 8) * 50;
        text += panel == 0 ? "" : ",";
        text += "{\"Node\": {\"name\": \"P" + std::to_string(panel) + "\", \"align\": {\"x\": 0, \"y\": 0}, \"pos\": {\"x\": " +
                std::to_string(px) + ", \"y\": " + std::to_string(py) + "}, \"size\": {\"x\": 44, \"y\": 46}}, \"childs\": [";
        for (int i = 0; i < 48 && count < 2000; ++i) {
            text += i == 0 ? "" : ",";
            text += "{\"Sprite\": {\"name\": \"S" + std::to_string(panel) + "_" + std::to_string(i) +
                    "\", \"mask\": 1, \"pos\": {\"x\": " + std::to_string((i % 6) * 7 - 18) + ", \"y\": " +
                    std::to_string((i / 6) * 5 - 18) + "}, \"size\": {\"x\": 6, \"y\": 4}}}";
            ++count;
        }
        text += "]}";
        ++count;
    }
    text += "]}]}";
    return text;
}

struct UiBenchTree {
    UiBenchTree()
    {
        f::setScreenSize(400, 300, 1.0f);
        f::Ui::initDefs();
        f::UILayoutLoader::loadText(uiBenchLayout(), &parent, false);
        root = parent.getChildren().empty() ? nullptr : parent.getChildren()[0];
    }
    f::UINode parent;
    f::UINode* root = nullptr;
};

void BM_UiLoadLayout(benchmark::State& state)
{
    const std::string text = uiBenchLayout();
    for (auto _ : state) {
        f::UINode parent;
        benchmark::DoNotOptimize(f::UILayoutLoader::loadText(text, &parent, false));
    }
}
BENCHMARK(BM_UiLoadLayout)->Unit(benchmark::kMillisecond);

// The JSON reading alone, for comparison with the whole load.
void BM_UiParseLayoutJson(benchmark::State& state)
{
    const std::string text = uiBenchLayout();
    for (auto _ : state) {
        Json::Value root;
        std::string error;
        benchmark::DoNotOptimize(f::parseUiJson(text, root, error));
    }
}
BENCHMARK(BM_UiParseLayoutJson)->Unit(benchmark::kMillisecond);

void BM_UiFindChildMiss(benchmark::State& state)
{
    UiBenchTree tree;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.root->findChild("NOT_THERE", false));
    }
}
BENCHMARK(BM_UiFindChildMiss)->Unit(benchmark::kMicrosecond);

void BM_UiTouchSearch(benchmark::State& state)
{
    UiBenchTree tree;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.root->findTouchTarget(f::UIPoint{207.0f, 131.0f}));
    }
}
BENCHMARK(BM_UiTouchSearch)->Unit(benchmark::kMicrosecond);

void BM_UiRenderPassDummy(benchmark::State& state)
{
    // No render state: the clip is the whole screen (the dummy state's
    // clip rectangle is empty, which would cull the whole tree).
    f::GfxPlatform::create(2);
    UiBenchTree tree;
    for (auto _ : state) {
        f::UINode::render(tree.root, f::Matrix4::identity(), 1, 1, 1, 1);
    }
    f::GfxPlatform::destroyCurrent();
}
BENCHMARK(BM_UiRenderPassDummy)->Unit(benchmark::kMicrosecond);

}  // namespace
