#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/GlApi.h"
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
    }

    void TearDown() override {
        f::unloadGlApi();
        HeadlessGl& context = HeadlessGl::instance();
        if (context.ok()) context.resetState();
    }

    HeadlessGl& context() { return HeadlessGl::instance(); }
    // The default framebuffer (HeadlessGl::kWidth x kHeight), rows top-down.
    f::ImageBuffer readScreen() { return context().readScreen(); }
};

}  // namespace kvtest
