/*
 * Checks how a chain shape component builds, rebuilds and removes its static body, and how a
 * visual component's words survive a round trip through a state stream. addShape puts a component
 * on a fresh object and leaves createPhysics to the test, which first sets up any outline or saved
 * words. The static body count of the world shows whether an old body was really removed.
 */
#include "battle/components/types/CompPhysicalShape.h"
#include "battle/components/types/CompVisual.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The cast holds only while component number 1 is registered as CompPhysicalShape.
kv::CompPhysicalShape* addShape(battletest::BattleWorld& scene, float x, float y)
{
    kv::ObjectTransform t;
    t.position[0] = x;
    t.position[1] = y;
    kv::GameObject* o = scene.world.createObject(scene.world.objects(), 0, t, false, 0);
    auto* shape = static_cast<kv::CompPhysicalShape*>(kv::createComponent(scene.world.registry(), o, 1, 0, true));
    o->addComponent(shape);
    return shape;
}

int32_t staticBodies(battletest::BattleWorld& scene)
{
    return scene.world.physics().world()->GetStaticBodyCount();
}

TEST(CompPhysicalShape, EmptyOutlineCollidesAsTheDefaultTriangleAtTheBase)
{
    battletest::BattleWorld scene;
    kv::CompPhysicalShape* shape = addShape(scene, 2.0f, -1.0f);
    shape->createPhysics(&scene.world);
    ASSERT_NE(shape->getBody(), nullptr);
    const b2Fixture* f = shape->getBody()->GetFixtureList();
    const b2ChainShape* chain = static_cast<const b2ChainShape*>(f->GetShape());
    ASSERT_EQ(chain->m_count, 3);
    // With the base at (2, -1), the first vertex keeps the base's x of 2.0 and the last lies 1.0
    // above the base, at y 0.
    EXPECT_EQ(chain->m_vertices[0].x.raw(), 2 * 65536);
    EXPECT_EQ(chain->m_vertices[2].y.raw(), 0);
    // Raw values are 16.16 fixed point: 0.8 * 65536 = 52428.8 and 0.1 * 65536 = 6553.6, both cut
    // down.
    EXPECT_EQ(f->GetFriction().raw(), 52428);
    EXPECT_EQ(f->GetRestitution().raw(), 6553);
    const int32_t before = staticBodies(scene);
    shape->destroyPhysics(&scene.world);
    EXPECT_EQ(shape->getBody(), nullptr);
    EXPECT_EQ(staticBodies(scene), before - 1);
}

TEST(CompPhysicalShape, AnyAppliedValueRebuildsTheChainOnceOnTheNextTick)
{
    battletest::BattleWorld scene;
    kv::CompPhysicalShape* shape = addShape(scene, 0, 0);
    shape->getOutline()->append(0, 0);
    shape->getOutline()->append(4.0f, 0);
    const float group = 2.7f;
    uint32_t bits;
    std::memcpy(&bits, &group, 4);
    // resetData carries the saved word into the live block, so it has to run before createPhysics.
    // The group 2.7 then gives the filter index -2: cut towards zero and negated, not rounded to
    // -3.
    shape->setSavedWord(kv::CompPhysicalShape::COLLISION_GROUP, bits);
    shape->resetData(&scene.world);
    shape->createPhysics(&scene.world);
    b2Body* first = shape->getBody();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFixtureList()->GetFilterData().groupIndex, -2);
    const int32_t bodies = staticBodies(scene);
    shape->applyValue(1, 0);
    shape->applyValue(2, 0);
    EXPECT_EQ(shape->getBody(), first);
    shape->tick(nullptr);
    EXPECT_NE(shape->getBody(), nullptr);
    // A leftover old body would make this one higher. The count is compared, not the pointers,
    // since a new body may get the freed address.
    EXPECT_EQ(staticBodies(scene), bodies);
    EXPECT_EQ(shape->liveWord(0) & kv::CompPhysicalShape::FLAG_REBUILD, 0u);
    b2Body* rebuilt = shape->getBody();
    shape->tick(nullptr);
    EXPECT_EQ(shape->getBody(), rebuilt);
}

TEST(CompVisual, RestoredStateBecomesTheSavedBlock)
{
    battletest::BattleWorld scene;
    kv::GameObject* o = scene.world.createObject(scene.world.objects(), 0, kv::ObjectTransform(), false, 0);
    kv::CompVisual writer(o, true);
    writer.setLiveWord(kv::CompVisual::LAYER, 7);
    writer.setLiveWord(kv::CompVisual::PALETTE, 3);
    writer.setLiveWord(kv::CompVisual::VISUAL_FLAGS, 0x8);
    uint8_t buffer[16];
    b2StateStream out(buffer, sizeof(buffer));
    writer.writeState(out);
    ASSERT_EQ(out.GetPosition(), 16);
    EXPECT_EQ(buffer[3], 0x8);  // flags, palette, layer, big-endian
    EXPECT_EQ(buffer[7], 3);
    EXPECT_EQ(buffer[11], 7);
    kv::CompVisual reader(o, false);
    b2StateStream in(static_cast<const uint8_t*>(buffer), 16);
    reader.readState(in);
    // The reset loads the live words from the saved block, so the restored values would be lost
    // here if readState had filled the live words alone.
    reader.resetData(nullptr);
    for (int w = 0; w < 5; ++w) {
        EXPECT_EQ(reader.liveWord(w), writer.liveWord(w)) << w;
        EXPECT_EQ(reader.savedWord(w), writer.liveWord(w)) << w;
    }
}

} // namespace
