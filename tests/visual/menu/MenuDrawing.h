#pragma once

// The menus' 3-D drawn on the headless context as the game brings it up:
// the engine's and the game's shaders, the battle's sample data with the
// resource catalogue, the texture packs and the 2-D quad.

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
        worldtest::stopWorldTextures();
        worldtest::stopWorldGraphics();
        kvtest::GfxTest::TearDown();
    }
};

}  // namespace menutest
