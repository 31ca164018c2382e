// Graphics: redundant state changes (goal under 5 ns, no GL call), 10,000
// sprite quads into a 256 x 256 target (a figure to watch), building the
// engine shaders, and the picking functions and the frustum update (goal
// under 100 ns each). Drawing runs on the headless context of
// tests/support/gfx (Mesa llvmpipe).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxPlatformGLES.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ShaderTable.h"
#include "GfxBenchSupport.h"
#include "support/gfx/HeadlessGl.h"

namespace {

// Graphics as the application starts them, once per process.
void ensureBenchGraphics() {
    // A local static runs the lambda on the first call alone, so each drawing benchmark can call
    // this itself, whichever of them are selected and in whatever order.
    static const bool ready = [] {
        kvbench::startBenchGraphics();
        return true;
    }();
    (void)ready;
}

void BM_RedundantShaderUse(benchmark::State& state) {
    ensureBenchGraphics();
    // Selects the shader once before the loop, so every timed call asks for the one already in
    // use.
    f::ShaderTable::use(13);
    for (auto _ : state) benchmark::DoNotOptimize(f::ShaderTable::use(13));
}
BENCHMARK(BM_RedundantShaderUse);

void BM_RedundantBlendMode(benchmark::State& state) {
    ensureBenchGraphics();
    // The same mode is set beforehand, so the first timed call is redundant like the rest.
    f::g_gfxState->setBlendMode(1);
    for (auto _ : state) {
        f::g_gfxState->setBlendMode(1);
        // There is no result to hand to DoNotOptimize, so this makes the compiler treat memory as
        // read and changed on each round.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedundantBlendMode);

void BM_SpriteQuads10000(benchmark::State& state) {
    ensureBenchGraphics();
    f::GfxPlatform* platform = f::GfxPlatform::current();
    f::TextureOffscreen* target = platform->createTextureOffscreen();
    target->init(256, 256, 0);
    // The shared unit quad: position and texture coordinate.
    const float quad[4 * 5] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // 20 is the size of one vertex in bytes: five floats of 4.
    f::MeshDataHW* mesh = platform->createMeshData(20, 0x05);
    platform->uploadMesh(mesh, quad, 4, indices, 6, GL_STATIC_DRAW);
    f::TextureDataHW* texture = platform->createTextureData();
    const uint32_t white[16] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    platform->uploadTexture(texture, 4, 4, white, sizeof white, 0, 0);
    // Spans 256 units each way like the target, so one unit is one pixel and the model matrices
    // below work in pixels.
    const f::Matrix4 projection = f::orthographicMatrix(0, 256, 256, 0, -1, 1);
    const float clear[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        target->beginRender({256, 256}, clear);
        // Blend mode, texture, shader and mesh are set in each frame after beginRender, so their
        // cost is part of the measured frame.
        f::g_gfxState->setBlendMode(1);
        platform->bindTexture(texture, 0);
        f::ShaderI* shader = f::ShaderTable::use(13);
        shader->setVec4(f::kUniformRect, 0, 0, 1, 1);
        platform->bindMesh(mesh);
        for (int i = 0; i < 10000; ++i) {
            f::Matrix4 model = f::Matrix4::identity();
            // Scales the unit quad to 8 x 8 pixels; elements 12 and 13 hold the translation.
            model.m[0] = model.m[5] = 8;
            // 248 is 256 - 8, so a quad stays inside the target: quad 7 lands at 259 % 248 = 11
            // and 371 % 248 = 123. The places repeat after 248 quads, so the 10,000 overlap
            // heavily.
            model.m[12] = static_cast<float>((i * 37) % 248);
            model.m[13] = static_cast<float>((i * 53) % 248);
            const f::Matrix4 mvp = projection * model;
            shader->setMatrix4(f::kUniformMvp, mvp.m);
            shader->setVec4(f::kUniformColor, 1, float(i % 7) / 7, 0.5f, 0.5f);
            // One draw call for each quad, with its own matrix and colour, so this measures
            // unbatched drawing.
            platform->drawTriangles(mesh, 6);
        }
        platform->unbindMesh(mesh);
        target->endRender();
        // Waits for the rendering to end; otherwise the time could cover little more than handing
        // over the commands.
        f::gl().Finish();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    // The platform releases its side of the mesh and the texture first, while the objects that
    // describe them still exist; only then are they deleted.
    platform->releaseMesh(mesh);
    delete mesh;
    platform->deleteTexture(texture);
    delete texture;
    target->destroy();
    delete target;
}
BENCHMARK(BM_SpriteQuads10000)->Unit(benchmark::kMillisecond);

void BM_CreateEngineShaders(benchmark::State& state) {
    ensureBenchGraphics();
    for (auto _ : state) {
        f::ShaderTable::createEngineShaders();
        benchmark::DoNotOptimize(f::ShaderTable::get(36));
    }
}
BENCHMARK(BM_CreateEngineShaders)->Unit(benchmark::kMillisecond);

// The battle camera: (0, 10, 10) looking at the origin, 45 degrees, 2:1.
struct BenchCamera {
    // Writes the global camera and screen metrics and holds nothing itself. The picking benchmarks
    // build one before their loops, since they read those globals.
    BenchCamera() {
        f::setScreenSize(1000, 500, 1);
        f::g_screenMetrics.nearDistance = 1;
        f::g_screenMetrics.farDistance = 100;
        // Minus the tangent of 22.5 degrees, half of the 45 degrees set below; the two must change
        // together.
        f::g_screenMetrics.minusTanHalfFov = -0.41421356f;
        f::setPerspectiveProjection(45, 2, 1, 100);
        f::setViewLookAt({0, 10, 10}, {0, 0, 0}, {0, 1, 0});
    }
};

void BM_ScreenToWorldRay(benchmark::State& state) {
    BenchCamera camera;
    f::Vector3 origin, direction;
    float sx = 0;
    for (auto _ : state) {
        // Sweeps the width of the screen from 0 to 1000 one pixel at a time, so the input differs
        // from round to round.
        sx = sx >= 1000 ? 0 : sx + 1;
        benchmark::DoNotOptimize(f::screenToWorldRay(f::g_camera.projection, f::g_camera.view, origin, direction, sx,
                                                     250, 1000, 500, 1));
        benchmark::DoNotOptimize(origin);
    }
}
BENCHMARK(BM_ScreenToWorldRay);

void BM_ScreenToWorldAtZ(benchmark::State& state) {
    BenchCamera camera;
    float sx = 0;
    for (auto _ : state) {
        sx = sx >= 1000 ? 0 : sx + 1;
        benchmark::DoNotOptimize(f::screenToWorldAtZ(f::g_camera.view, {sx, 250, 0}));
    }
}
BENCHMARK(BM_ScreenToWorldAtZ);

void BM_ProjectToScreen(benchmark::State& state) {
    BenchCamera camera;
    float x = 0, sx = 0, sy = 0;
    for (auto _ : state) {
        // Walks x from -10 to 10 in steps of 0.01 and starts over, which keeps the compiler from
        // treating the point as a constant.
        x = x >= 10 ? -10 : x + 0.01f;
        f::projectToScreen({x, 1, 0}, 1000, 500, sx, sy);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
    }
}
BENCHMARK(BM_ProjectToScreen);

void BM_FrustumUpdate(benchmark::State& state) {
    f::Frustum frustum;
    // The perspective is set once outside the loop, so only update is timed. This frustum is a
    // local and needs no BenchCamera.
    frustum.setPerspective(45, 2, 10, 60);
    float z = 10;
    for (auto _ : state) {
        // Moves the eye between z 10 and 20, so the planes have to be worked out for a new view
        // each time.
        z = z >= 20 ? 10 : z + 0.01f;
        frustum.update({0, 10, z}, {0, 0, 0}, {0, 1, 0});
        // Reading one plane is enough to keep the result in use.
        benchmark::DoNotOptimize(frustum.planes[5].d);
    }
}
BENCHMARK(BM_FrustumUpdate);

}  // namespace
