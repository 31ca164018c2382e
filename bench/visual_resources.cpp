// Game visuals: building the 29 game shaders on llvmpipe, one side recolour
// of a 256 x 256 unit image (goal under 1 ms), uploading a body model, every
// unit slot of the sample packs loaded and uploaded cold, and one resource
// model drawn toon-shaded into a 1280 x 720 target (reported).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/models/ModelReader.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "GfxBenchSupport.h"
#include "support/gfx/HeadlessGl.h"
#include "tools/lib/ModelWriter.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/resources/DynamicTextures.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/shaders/GameShaders.h"

namespace {

// Times the stages that bring unit art to the screen: building shaders, recolouring an image,
// uploading a model, loading every unit slot and drawing one model. The benchmarks that need GL
// first call this start-up, which does its work once per process. A small generated body feeds
// both the upload and the draw, so those two need no packs. The slot benchmark opens the packs
// itself and closes them when done, and the recolour works on images in memory without the
// start-up.
void ensureVisualBenchGraphics() {
    static const bool ready = [] {
        kvbench::startBenchGraphics();
        kv::initModelGraphics();
        return true;
    }();
    (void)ready;
}

// A low-poly body: four boxes, 48 triangles.
std::vector<uint8_t> visualBenchBody() {
    kv::ModelWriter writer;
    writer.version(1);
    kv::ModelWriter::Mesh all;
    for (int i = 0; i < 4; ++i) {
        // The boxes stand side by side along x, each 0.2 wide with a gap of 0.05: the first spans
        // -0.5 to -0.3, the last 0.25 to 0.45.
        const float lo[3] = {-0.5f + 0.25f * float(i), -0.4f, -0.2f};
        const float hi[3] = {-0.3f + 0.25f * float(i), 0.4f, 0.2f};
        const kv::ModelWriter::Mesh box = kv::ModelWriter::boxMesh(lo, hi);
        // The number of vertices already merged, at three floats each. It must be taken before
        // this box's positions are appended, since it shifts the box's own indices to where its
        // vertices land: after 8 merged vertices, index 0 becomes 8.
        const uint16_t base = static_cast<uint16_t>(all.positions.size() / 3);
        all.positions.insert(all.positions.end(), box.positions.begin(), box.positions.end());
        for (uint16_t index : box.indices) all.indices.push_back(static_cast<uint16_t>(base + index));
    }
    // The same geometry is written twice, once under each tag.
    writer.mesh(kv::ModelReader::TAG_MESH, all);
    writer.mesh(kv::ModelReader::TAG_FILL, all);
    return writer.bytes();
}

void BM_CreateGameShaders(benchmark::State& state) {
    ensureVisualBenchGraphics();
    for (auto _ : state) {
        const int32_t failed = kv::createGameShaders();
        // Waits for GL inside the timed loop, so work the driver has put off still counts.
        f::gl().Finish();
        if (failed) state.SkipWithError("a game shader did not build");
    }
}
BENCHMARK(BM_CreateGameShaders)->Unit(benchmark::kMillisecond);

void BM_RecolourUnitImage256(benchmark::State& state) {
    f::ImageBuffer image;
    image.width = image.height = 256;
    image.allocate();
    // A repeating byte pattern: the product is cut to 8 bits, so i = 37 gives 259, stored as 3.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 7);
    f::ImageBuffer mask = image;
    // Touches only the third byte of each group of four. The offsets 2, 6, 10, 14 leave remainders
    // 2, 0, 1, 2 by three, so two of every three pixels get 255 and the third gets 0.
    for (size_t i = 2; i < mask.pixels.size(); i += 4) mask.pixels[i] = uint8_t(i % 3 ? 255 : 0);
    f::ImageBuffer gradient;
    gradient.width = 256;
    gradient.height = 2;
    gradient.allocate();
    for (auto _ : state) {
        // The copy is made with the clock stopped. Each round needs a fresh one, so that it starts
        // from the same pixels and not from an already recoloured image.
        state.PauseTiming();
        f::ImageBuffer work = image;
        state.ResumeTiming();
        benchmark::DoNotOptimize(kv::recolourUnitImage(work, mask, &gradient, 1));
    }
}
BENCHMARK(BM_RecolourUnitImage256)->Unit(benchmark::kMicrosecond);

void BM_UploadBodyModelCold(benchmark::State& state) {
    ensureVisualBenchGraphics();
    const std::vector<uint8_t> bytes = visualBenchBody();
    for (auto _ : state) {
        // A new object every round keeps the upload cold: parsing the bytes, uploading and
        // releasing are all timed, and nothing is carried over.
        kv::ResourceObject object;
        object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "/bench/body.res");
        object.uploadModel();
        object.releaseModel();
    }
}
BENCHMARK(BM_UploadBodyModelCold)->Unit(benchmark::kMicrosecond);

// Both sides of every unit type: bodies read from the pack and uploaded,
// palettes decoded, recoloured and uploaded; all released between rounds.
void BM_LoadEveryUnitSlotCold(benchmark::State& state) {
    ensureVisualBenchGraphics();
    f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
    // The chain stops at the first pack that fails to open, so later slots may stay unopened.
    const bool packs = f::ResourcePack::open("data.bin", 0) == 0 && f::ResourcePack::open("tex_SD/RAW.bin", 1) == 0 &&
                       f::ResourcePack::open("tex_SD/PVRTC.bin", 2) == 0;
    if (!packs) {
        state.SkipWithError("the sample packs did not open (build the data first)");
    } else {
        kv::UnitResources::init();
        int64_t bodies = 0;
        for (auto _ : state) {
            for (int32_t side : {0, 1})
                for (int32_t type = 0; type < kv::UnitResources::kUnitTypes; ++type) kv::UnitResources::load(side, type);
            // Inside the timing, so the uploads are finished before the clock stops.
            f::gl().Finish();
            state.PauseTiming();
            // The body counts have to be read before releaseAll below; both steps run with the
            // clock stopped.
            for (int32_t slot = 0; slot < kv::UnitResources::kSlotCount; ++slot)
                bodies += kv::UnitResources::peek(slot)->bodyCount;
            kv::UnitResources::releaseAll();
            state.ResumeTiming();
        }
        // The sum covers all rounds and the flag divides it by the iterations: 3 rounds of 150
        // bodies give 450 and report 150.
        state.counters["bodies"] = benchmark::Counter(double(bodies), benchmark::Counter::kAvgIterations);
        kv::UnitResources::shutdown();
    }
    // Reached on both paths, so packs opened before a failed one are closed too and the bundle
    // directory is reset for whatever runs next.
    for (int32_t slot : {0, 1, 2}) f::ResourcePack::close(slot);
    f::File::setBundleDirectory(nullptr);
}
BENCHMARK(BM_LoadEveryUnitSlotCold)->Unit(benchmark::kMillisecond);

void BM_DrawResourceModel720p(benchmark::State& state) {
    ensureVisualBenchGraphics();
    // The shared start-up does not build the shaders, so the draw builds them here, before its
    // timing starts.
    if (kv::createGameShaders() != 0) {
        state.SkipWithError("a game shader did not build");
        return;
    }
    f::GfxPlatform* platform = f::GfxPlatform::current();
    f::TextureOffscreen* target = platform->createTextureOffscreen();
    // The flags are 0, so unlike the battle frame's target this one does not ask for kDepth.
    target->init(1280, 720, 0);
    const std::vector<uint8_t> bytes = visualBenchBody();
    kv::ResourceObject object;
    object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "/bench/draw.res");
    object.uploadModel();
    const f::Matrix4 identity = f::Matrix4::identity();
    const float colour[4] = {1, 1, 1, 0};
    const float clear[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        target->beginRender({1280, 720}, clear);
        kv::drawResourceModel(object, nullptr, identity, identity, 56, 0, colour);
        target->endRender();
        // Waits for the frame, so the time covers the drawing itself.
        f::gl().Finish();
    }
    object.releaseModel();
    target->destroy();
    delete target;
}
BENCHMARK(BM_DrawResourceModel720p)->Unit(benchmark::kMillisecond);

}  // namespace
