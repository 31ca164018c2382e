#pragma once

// The drawing benchmarks' graphics, as the application starts them: the
// headless GLES 2.0 context of tests/support/gfx (Mesa llvmpipe), the GL entry
// points, the platform, the render state at the context's size and the engine
// shaders. Exits the benchmark when there is no context.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ShaderTable.h"
#include "support/gfx/HeadlessGl.h"

namespace kvbench {

inline void startBenchGraphics() {
    kvtest::HeadlessGl& context = kvtest::HeadlessGl::instance();
    std::string missing;
    if (!context.ok() || !f::loadGlApi(&kvtest::HeadlessGl::proc, nullptr, &missing)) {
        std::fprintf(stderr, "no headless GL context: %s %s\n", context.error().c_str(), missing.c_str());
        std::exit(1);
    }
    f::GfxPlatform::create(0);
    f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 1.0f);
    f::createGfxState(2);
    f::ShaderTable::createEngineShaders();
}

}  // namespace kvbench
