#pragma once

// The menus' 3-D drawn on the headless context as the game brings it up:
// the engine's and the game's shaders, the battle's sample data with the
// resource catalogue, the texture packs and the 2-D quad.

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDynamicText.h"
#include "support/gfx/GfxTestFixture.h"
#include "../world/DrawnWorldGraphics.h"

namespace menutest {

class MenuDrawingTest : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        startGraphics(0, true);
        worldtest::startWorldGraphics();
        worldtest::startWorldTextures();
        f::Draw2D::init();
    }
    void TearDown() override
    {
        // Names drawn on the road keep their textures in the process's cache.
        f::DynamicTextCache::instance().clear();
        worldtest::stopWorldTextures();
        worldtest::stopWorldGraphics();
        kvtest::GfxTest::TearDown();
    }
    // The hub's camera for the road: its field of view and depth range.
    static void useRoadCamera()
    {
        f::g_screenMetrics.fovDegrees = 45.0f;
        f::g_screenMetrics.nearDistance = 1.0f;
        f::g_screenMetrics.farDistance = 80.0f;
    }
};

}  // namespace menutest
