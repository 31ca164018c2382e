/*
 * Rebuilds the global render state around each test: packs, graphics platform, identity camera,
 * empty queues and a default pass state, then takes it down again starting with the recording. A
 * test builds units here, hands them to the drawing code, and reads the result from the queue
 * sizes or from the recording's log. Units belong to the fixture, and their components are raw
 * allocations that it deletes itself. Because queues, camera and pass state are global, a value
 * changed by one test lasts until the next setup resets it.
 */
#pragma once

// Unit bodies on the dummy platform: the sample packs' unit resources and
// materials loaded, a recording shader table and render state installed,
// and units built by hand with a unit animation of a chosen body type.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompVisual.h"
#include "battle/objects/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "visual/render/BodyQueues.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/world/BattleViewState.h"
#include "RenderRecording.h"

namespace rendertest {

class BodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/PVRTC.bin", 2), 0);
        f::GfxPlatform::create(f::kGfxDummy);
        f::createGfxState(2);
        kv::initModelGraphics();
        kv::UnitResources::init();
        kv::WorldMaterials::create(0);
        f::g_camera = f::Camera{};
        f::g_camera.projection = f::Matrix4::identity();
        f::g_camera.view = f::Matrix4::identity();
        kv::UnitBodyQueues::clear();
        kv::bodyPassState() = kv::BodyPassState{};
        recording = std::make_unique<RenderRecording>();
    }
    void TearDown() override {
        recording.reset();
        // Queued items hold plain pointers to the units, so the queues are emptied before the
        // units are destroyed.
        kv::UnitBodyQueues::clear();
        // Components a test adds with new are deleted here as well, so a test must not delete one
        // it has left attached.
        for (auto& unit : units)
            for (kv::Component* c : unit->components) delete c;
        units.clear();
        kv::UnitResources::shutdown();
        kv::WorldMaterials::destroy();
        kv::shutdownModelGraphics();
        f::GfxCache::clearAll();
        f::destroyGfxState();
        f::GfxPlatform::destroyCurrent();
        for (int slot : {0, 1, 2}) f::ResourcePack::close(slot);
        f::File::setBundleDirectory(nullptr);
    }

    // A unit of a type and body type at the origin, material index m.
    kv::GameObject* makeUnit(int unitType, int bodyType, int side = 0, int material = 0) {
        auto unit = std::make_unique<kv::GameObject>();
        unit->side = static_cast<int8_t>(side);
        unit->unitType = static_cast<int8_t>(unitType);
        const f::Matrix4 identity = f::Matrix4::identity();
        for (int i = 0; i < 16; ++i) unit->renderMatrix[i] = identity.m[i];
        auto* anim = new kv::CompUnitAnimation(unit.get(), true);
        // The body type lives in a saved word of the animation component; the drawing code picks
        // its recipe from it.
        anim->setSavedWord(kv::CompUnitAnimation::ANIMATION_KIND, static_cast<uint32_t>(bodyType));
        unit->addComponent(anim);
        auto* visual = new kv::CompVisual(unit.get(), true);
        visual->setSavedWord(2, static_cast<uint32_t>(material));
        unit->addComponent(visual);
        units.push_back(std::move(unit));
        // The pointer stays valid while more units are added: the vector may move its unique_ptrs,
        // but the objects stay where they are.
        return units.back().get();
    }
    // The cast is unchecked, so the unit must carry a CompUnitAnimation, as those from makeUnit
    // do.
    kv::CompUnitAnimation& anim(kv::GameObject* unit) { return *static_cast<kv::CompUnitAnimation*>(unit->unitAnimation); }
    // Every queue's size, 0..12.
    static std::vector<size_t> queueSizes() {
        std::vector<size_t> out;
        for (int q = 0; q < kv::UnitBodyQueues::kCount; ++q) out.push_back(kv::UnitBodyQueues::size(q));
        return out;
    }

    std::unique_ptr<RenderRecording> recording;
    std::vector<std::unique_ptr<kv::GameObject>> units;
};

}  // namespace rendertest
