// The dummy graphics platform with the sample battle data, unit resources and
// world materials: what the render tests that draw a world without pixels
// start from, once per suite.
#pragma once

#include <gtest/gtest.h>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "foundation/resources/ResourcePack.h"
#include "support/HeadlessDataFixture.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"

namespace rendertest {

// The world's models, battle data, texture packs, unit resources and
// materials, on whatever graphics platform is current.
inline void loadWorldResources() {
    kv::initModelGraphics();
    headlessdata::load();
    ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
    ASSERT_EQ(f::ResourcePack::open("tex_SD/PVRTC.bin", 2), 0);
    kv::UnitResources::init();
    kv::WorldMaterials::create(0);
}

inline void releaseWorldResources() {
    kv::UnitResources::shutdown();
    kv::WorldMaterials::destroy();
    headlessdata::release();
    for (int slot : {0, 1, 2, 4}) f::ResourcePack::close(slot);
    kv::shutdownModelGraphics();
}

inline void startDummyWorldGraphics() {
    f::GfxPlatform::create(f::kGfxDummy);
    f::createGfxState(2);
    loadWorldResources();
}

inline void stopDummyWorldGraphics() {
    releaseWorldResources();
    f::GfxCache::clearAll();
    f::destroyGfxState();
    f::GfxPlatform::destroyCurrent();
}

}  // namespace rendertest
