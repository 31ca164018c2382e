// 2D drawing on the headless context (Mesa llvmpipe): 1,000 sprites a frame
// through Draw2D::drawSprite (a figure to watch), a sprite batch filled
// with 512 quads and flushed, measureText of the efigs font (goal under
// 20 ns a glyph), decoding a 256 x 256 RGBA PNG (goal under 5 ms), and
// acquiring and releasing a texture by path (goal under 1 us).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/Texture.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "GfxBenchSupport.h"
#include "support/gfx/HeadlessGl.h"

namespace {

// Graphics and the built packs, once per process.
void ensureBench2d() {
    static const bool ready = [] {
        kvbench::startBenchGraphics();
        f::Draw2D::init();
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        if (f::ResourcePack::open("data.bin", 0) != 0 || f::ResourcePack::open("tex_SD/RAW.bin", 1) != 0) {
            std::fprintf(stderr, "no packs in %s\n", KV_DEFAULT_DATA_DIR);
            std::exit(1);
        }
        return true;
    }();
    (void)ready;
}

void BM_DrawSprite1000(benchmark::State& state) {
    ensureBench2d();
    f::Texture* texture = f::GfxCache::acquireTexture("/tex/checker.png", 1, true, false);
    for (auto _ : state) {
        f::Draw2D::begin(13, 1);
        for (int i = 0; i < 1000; ++i)
            f::Draw2D::drawSprite(texture, {float(i % 300 + 10), float(i % 160 + 10), 0}, {8, 8}, {}, {}, 0);
        f::Draw2D::end();
        f::gl().Finish();
    }
    f::GfxCache::releaseTexture(texture);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawSprite1000)->Unit(benchmark::kMillisecond);

void BM_SpriteBatch512(benchmark::State& state) {
    ensureBench2d();
    f::SpriteBatch batch;
    batch.begin(512 * 4, 512 * 6, "bench");
    f::VertexPTNC quad[4] = {};
    for (f::VertexPTNC& v : quad) std::memset(v.color, 255, 4);
    quad[1].x = quad[2].x = 4;
    quad[2].y = quad[3].y = 4;
    f::ShaderTable::use(17);
    for (auto _ : state) {
        batch.map();
        for (int i = 0; i < 512; ++i) {
            for (f::VertexPTNC& v : quad) v.nx = float(i % 300), v.ny = float(i % 170);
            batch.addQuad(quad);
        }
        batch.flush();
        f::gl().Finish();
    }
    f::ShaderTable::release();
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_SpriteBatch512)->Unit(benchmark::kMicrosecond);

void BM_MeasureText(benchmark::State& state) {
    ensureBench2d();
    f::BitmapFont font;
    if (!font.load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6)) {
        state.SkipWithError("no efigs font in the packs");
        return;
    }
    const char* text = "Korvane 1234 \xc3\xa0\xc3\xa9\xc3\xae\xc3\xb5\xc3\xbc and a longer line of text";
    const size_t glyphs = 52;
    for (auto _ : state) benchmark::DoNotOptimize(font.measureText(text, 1, 1));
    state.SetItemsProcessed(state.iterations() * int64_t(glyphs));
}
BENCHMARK(BM_MeasureText);

void BM_DecodePng256(benchmark::State& state) {
    std::vector<uint8_t> pixels(256 * 256 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7) ^ (i >> 9));
    const std::string png = f::encodePng(pixels.data(), 256, 256, false);
    for (auto _ : state) benchmark::DoNotOptimize(f::decodePng(png.data(), png.size()));
}
BENCHMARK(BM_DecodePng256)->Unit(benchmark::kMillisecond);

void BM_AcquireReleaseByPath(benchmark::State& state) {
    ensureBench2d();
    // One holder keeps the entry, so each round is a lookup, a count and a
    // release of a texture that is not on the GPU.
    f::Texture* keep = f::GfxCache::acquireTexture("/tex/checker.png", 1, true, false);
    for (auto _ : state) {
        f::Texture* texture = f::GfxCache::acquireTexture("/tex/checker.png", 1, true, false);
        benchmark::DoNotOptimize(texture);
        f::GfxCache::releaseTextureByName("/tex/checker.png");
    }
    f::GfxCache::releaseTexture(keep);
}
BENCHMARK(BM_AcquireReleaseByPath);

}  // namespace
