#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/LineBatch.h"
#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxPlatformGLES.h"
#include "engine/gfx/GfxReport.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/system/AppError.h"
#include "support/gfx/GoldenImage.h"
#include "support/gfx/HeadlessGl.h"
#include "support/gfx/RecordingGl.h"

namespace kvtest {

// Base of every engine test that draws: the process's headless context made
// current with GL reset to its initial state, the engine's GL table loaded
// from it, and the engine's graphics state emptied again after the test.
// No context fails the test (it is never skipped).
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessGl& context = HeadlessGl::instance();
        ASSERT_TRUE(context.ok()) << "no headless OpenGL ES 2.0 context: " << context.error();
        ASSERT_TRUE(context.makeCurrent());
        context.resetState();
        std::string missing;
        ASSERT_TRUE(f::loadGlApi(&HeadlessGl::proc, nullptr, &missing)) << "missing GL functions: " << missing;
        resetEngineGraphics();
        f::setScreenSize(HeadlessGl::kWidth, HeadlessGl::kHeight, 1.0f);
    }

    void TearDown() override {
        // A test that stopped early may have left its report observer.
        f::AppError::instance().setObserver(nullptr, nullptr);
        resetEngineGraphics();
        f::unloadGlApi();
        HeadlessGl& context = HeadlessGl::instance();
        if (context.ok()) context.resetState();
    }

    // Starts graphics as the application does: the platform of `type`, the
    // render state with clear flags 2 and, when asked, the engine shaders.
    void startGraphics(int32_t type = 0, bool shaders = false) {
        f::GfxPlatform::create(type);
        f::createGfxState(2);
        if (shaders) f::ShaderTable::createEngineShaders();
    }

    // Empties the engine's process-wide graphics state: caches, 2D and line
    // meshes, shader table, render state, platform, disposables, binding
    // cache, blend mode, screen record.
    static void resetEngineGraphics() {
        // Cached textures and meshes, the shared 2D quad and the line meshes
        // go while the platform that made them still exists.
        f::GfxCache::clearAll();
        f::Draw2D::shutdown();
        f::LineBatch::shutdown();
        f::ShaderTable::deleteAll();
        f::ShaderTable::setPipelineState(f::ShaderTable::kReleased);
        f::destroyGfxState();
        f::GfxPlatform::destroyCurrent();
        f::clearDisposables();
        f::resetGfxReports();
        f::savedFramebufferBinding() = 0;
        f::g_screenMetrics = f::ScreenMetrics{};
        f::g_camera = f::Camera{};
    }

    HeadlessGl& context() { return HeadlessGl::instance(); }
    // The default framebuffer (HeadlessGl::kWidth x kHeight), rows top-down.
    f::ImageBuffer readScreen() { return context().readScreen(); }
};

}  // namespace kvtest
