// The story scroll menu: the paper's update of 900 vertices (goal under
// 20 us), the roll's strip (under 5 us), a story file opened and its
// 1024 x 512 picture decoded with its alpha (under 30 ms), the paper drawn at
// 1280 x 720 on llvmpipe (reported) and the options menu's enter with the
// support metadata (under 100 us).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GfxBenchSupport.h"
#include "HubBenchSupport.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "menus/options/StateMenuOptions.h"
#include "menus/story/PaperStrip.h"
#include "menus/story/ScrollPaper.h"
#include "menus/story/StateMenuStoryScroll.h"
#include "menus/story/StoryFiles.h"
#include "tools/lib/StoryFileWriter.h"
#include "visual/resources/DynamicTextures.h"
#include "visual/shaders/GameShaders.h"

namespace {

// Times the parts of the story scroll one by one and then together. The strip comes from
// kv::buildPaperStrip and its frames go into kv::ScrollPaper::update; the frame benchmark adds the
// decoded picture and draws the paper into an offscreen target. The two benchmarks that need a
// story file get it from StoryFileFolder, which has to outlive the loading of story 77. The
// options menu is timed on its own, with no paper involved.
void BM_PaperUpdate900Vertices(benchmark::State& state)
{
    kv::ScrollPaper paper;
    paper.create(100);
    const kv::PaperStrip strip = kv::buildPaperStrip(0.55f);
    for (auto _ : state) {
        paper.update(strip.frames.data(), kv::PaperStrip::Points, strip.flatCount, 10.0f * strip.overshoot);
        benchmark::DoNotOptimize(paper.vertices().data());
    }
}
BENCHMARK(BM_PaperUpdate900Vertices);

void BM_PaperStripBuild(benchmark::State& state)
{
    float unroll = 0.0f;
    for (auto _ : state) {
        // A fixed value would time just one shape of the roll, so each pass moves on by 0.013. The
        // test comes before the step, so the last value goes slightly past 1: 77 steps give about
        // 1.001, and the pass after that starts again at 0.
        unroll = unroll >= 1.0f ? 0.0f : unroll + 0.013f;
        const kv::PaperStrip strip = kv::buildPaperStrip(unroll);
        benchmark::DoNotOptimize(strip.frames.data());
    }
}
BENCHMARK(BM_PaperStripBuild);

// A 1024 x 512 story file in a documents folder of its own.
struct StoryFileFolder {
    StoryFileFolder()
    {
        char pattern[] = "/tmp/kv_bench_story_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
        f::File::setUserDirectories(path.c_str(), path.c_str());
        const std::vector<uint8_t> bytes = kv::buildStoryFile(kv::paintStoryImages(77, 1024, 512, 128));
        // The name is made from the same number as the images, so a load of story 77 finds this
        // file. The stream is a temporary: it is flushed and closed at the end of the statement,
        // before a benchmark can open the file.
        std::ofstream(path + "/" + kv::storyFileName(77), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~StoryFileFolder()
    {
        // The directories are reset before the folder is deleted, so the file layer is not left
        // set to a removed path.
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(path);
    }
    std::string path;
};

void BM_StoryFileOpenAndDecode1024x512(benchmark::State& state)
{
    StoryFileFolder folder;
    for (auto _ : state) {
        // A new object for each pass makes every decode start from nothing; freeing the pixels is
        // part of the time.
        kv::StoryPictures pictures;
        if (!kv::loadStoryPictures(77, true, false, pictures)) {
            state.SkipWithError("the story file does not load");
            return;
        }
        benchmark::DoNotOptimize(pictures.picture.pixels.data());
    }
}
BENCHMARK(BM_StoryFileOpenAndDecode1024x512)->Unit(benchmark::kMillisecond);

// The half-unrolled paper with its picture, shadow, page and back passes,
// seen as the menu sees it, into a 1280 x 720 target.
void BM_StoryPaperFrame720p(benchmark::State& state)
{
    kvbench::startBenchGraphics();
    f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
    if (kv::createGameShaders() != 0 || f::ResourcePack::open("tex_SD/RAW.bin", 1) != 0) {
        state.SkipWithError("the sample packs or shaders are missing");
        return;
    }
    StoryFileFolder folder;
    kv::StoryPictures pictures;
    kv::loadStoryPictures(77, true, false, pictures);
    kv::GfxTextureDynamic page;
    // The picture is moved into the page, so pictures.picture must not be read after this.
    page.setImage(std::move(pictures.picture));
    f::Texture* back = f::GfxCache::acquireTexture("/gfx/story/back.png", 1, false, true);
    f::Texture* toon = f::GfxCache::acquireTexture("/material/toon/toon00.png", 1, true, true);
    std::unique_ptr<f::TextureOffscreen> target(f::GfxPlatform::current()->createTextureOffscreen());
    target->init(1280, 720, f::TextureOffscreen::kDepth);
    f::setScreenSize(1280, 720, 1.0f);
    // The ratio has to match the 1280 x 720 target, about 1.78, or the paper would be drawn
    // stretched.
    f::setPerspectiveProjection(45.0f, 1280.0f / 720.0f, 0.5f, 200.0f);
    f::setViewLookAt(f::Vector3{0.0f, 4.5f, 8.0f}, f::Vector3{0.0f, 0.0f, 0.0f}, f::Vector3{0.0f, 1.0f, 0.0f});
    kv::ScrollPaper paper;
    paper.create(100);
    const kv::PaperStrip strip = kv::buildPaperStrip(0.55f);
    std::array<float, 16> model{};
    model[0] = model[5] = model[10] = model[15] = 1.0f;
    model[3] = -5.0f;
    const float light[3] = {0.0f, 0.0f, 1.0f};
    const float tint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (auto _ : state) {
        target->beginRender({1280, 720}, clear);
        paper.update(strip.frames.data(), kv::PaperStrip::Points, strip.flatCount, 10.0f * strip.overshoot);
        paper.render(light, model, page.texture(), back, toon, tint);
        target->endRender();
        // GL calls may return before the drawing is done. Waiting here charges each pass with its
        // own frame.
        f::gl().Finish();
    }
    // The paper, page and target go first, then the two cached textures, and the pack is closed
    // last.
    paper.release();
    page.releaseImage();
    target->destroy();
    f::GfxCache::releaseTexture(back);
    f::GfxCache::releaseTexture(toon);
    f::ResourcePack::close(1);
    f::File::setBundleDirectory(nullptr);
}
BENCHMARK(BM_StoryPaperFrame720p)->Unit(benchmark::kMillisecond);

void BM_OptionsEnterWithMetadata(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    auto* options = dynamic_cast<kv::StateMenuOptions*>(f::StateMachine::getState(kv::StateMenuOptions::Id));
    if (options == nullptr) {
        state.SkipWithError("no options menu registered");
        return;
    }
    // Loading and unloading stay outside the loop, so a pass costs one enter and its matching
    // exit.
    options->load();
    for (auto _ : state) {
        options->enter(false);
        options->exit(true);
    }
    options->unload();
}
BENCHMARK(BM_OptionsEnterWithMetadata)->Unit(benchmark::kMicrosecond);

}  // namespace
