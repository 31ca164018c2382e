// Widget costs. Goals: a 10,000-row list laid out at its end, heights asked
// from row 0, under 0.3 ms; wrapping and text-area layout of 2 KB under
// 50 us each; a dynamic text cache hit under 1 us; a gallery frame on the
// dummy platform under 0.5 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDynamicText.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UITextLayout.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "platform/image/ImageBuffer.h"

namespace {

// Times separate widget operations on generated input, then the rendering of a complete widget
// page. UiBenchRows gives the list fixed heights and draws nothing, so only layout is measured.
// The text benchmarks share an invented font and a 2048-byte string, while the cache benchmark
// uses a rasteriser that draws no glyphs. The last two create a graphics platform and must release
// what depends on it before destroying it.
class UiBenchRows : public f::UINodeItemList::Provider {
public:
    float getItemHeight(int32_t) override { return 40; }
    void drawItem(int32_t, const f::Vector3&, f::Size2, const float*, bool, float) override {}
};

void uiBenchFont(f::BitmapFont& font)
{
    font.glyphs.assign(128, f::FontGlyph{});
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        // Advances cycle from 8 to 12, so line widths depend on the characters: code 65 gets 8 +
        // 65 % 5 = 8 and code 66 gets 9.
        font.glyphs[i].advance = static_cast<int16_t>(8 + i % 5);
    }
    font.header.lineHeight = 20;
}

std::string uiBenchText()
{
    std::string text;
    while (text.size() < 2048) {
        // The phrase is 65 characters, because its end is a backslash followed by an n and not a
        // real line break. The loop stops after 32 copies, 2080 characters, and the resize cuts
        // the last copy inside a word.
        text += "The quick brown fox jumps over the lazy dog/again [C5]and again\\n";
    }
    text.resize(2048);
    return text;
}

void BM_UiListAtItsEnd(benchmark::State& state)
{
    f::UINodeItemList list;
    list.w = 300;
    list.h = 400;
    UiBenchRows rows;
    list.setProvider(&rows, 10000, 1, false);
    // Each row counts as 42, 2 more than the height of 40 the provider returns. Less the list's
    // own height of 400, this gives 419600, which puts the last rows in view.
    list.scroll = 10000 * 42 - 400;
    const float white[4] = {1, 1, 1, 1};
    for (auto _ : state) {
        list.layoutRows(200, 200, 1, white, true);
        benchmark::DoNotOptimize(list.overscroll);
    }
}
BENCHMARK(BM_UiListAtItsEnd)->Unit(benchmark::kMicrosecond);

void BM_UiWrapLines2K(benchmark::State& state)
{
    f::BitmapFont font;
    uiBenchFont(font);
    const std::string text = uiBenchText();
    // The lines go into a fixed array, and its size of 15 is passed along with it.
    f::UINodeItemText::Line lines[15];
    for (auto _ : state) {
        benchmark::DoNotOptimize(f::wrapLines(font, text.c_str(), lines, 15, 1.0f, 1e6f));
    }
}
BENCHMARK(BM_UiWrapLines2K)->Unit(benchmark::kMicrosecond);

void BM_UiTextAreaLayout2K(benchmark::State& state)
{
    f::BitmapFont font;
    uiBenchFont(font);
    const std::string text = uiBenchText();
    // The vector is kept across iterations, so storage it has already grown can be used again.
    std::vector<f::UINodeItemTextArea::Line> lines;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f::layoutTextArea(font, text, 1, 1, 300, lines));
    }
}
BENCHMARK(BM_UiTextAreaLayout2K)->Unit(benchmark::kMicrosecond);

int uiBenchRasterise(const char*, f::ImageBuffer& image, float, float)
{
    // The format and size are set first because allocate() takes no arguments and depends on these
    // fields.
    image.format = 4;
    image.width = 64;
    image.height = 16;
    image.allocate();
    return 60;
}

void BM_UiDynamicTextHit(benchmark::State& state)
{
    f::GfxPlatform::create(2);
    f::DynamicTextCache& cache = f::DynamicTextCache::instance();
    cache.setRasteriser(&uiBenchRasterise);
    cache.touch();
    // This first request fills the cache outside the timed loop. The loop repeats the same text
    // and size, so it measures only the lookup.
    cache.getTexture("Player One", 24);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.getTexture("Player One", 24));
    }
    // The cache is a shared instance, so it is emptied while the platform still exists, and the
    // test rasteriser is removed for later users.
    cache.clear();
    cache.setRasteriser(nullptr);
    f::GfxPlatform::destroyCurrent();
}
BENCHMARK(BM_UiDynamicTextHit)->Unit(benchmark::kNanosecond);

void BM_UiGalleryFrameDummy(benchmark::State& state)
{
    // The directory is set before the pack is opened, since data.bin is given by a relative name.
    f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
    f::ResourcePack::open("data.bin", 0);
    // No render state (the dummy state's empty clip would cull the tree):
    // the node logic of a frame, the drawing calls themselves skipped.
    f::GfxPlatform::create(2);
    f::setScreenSize(480, 270, 1.0f);
    f::UINode parent;
    f::UILayoutLoader::loadFile("/ui/dev/widgets.txt", &parent, false);
    f::UINode* root = parent.getChildren().empty() ? nullptr : parent.getChildren()[0];
    for (auto _ : state) {
        f::UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);
    }
    // parent outlives the platform and the pack in this function, so its children are removed by
    // hand before both are closed.
    parent.removeAllChildren(true, true);
    f::GfxPlatform::destroyCurrent();
    f::ResourcePack::close(0);
}
BENCHMARK(BM_UiGalleryFrameDummy)->Unit(benchmark::kMicrosecond);

}  // namespace
