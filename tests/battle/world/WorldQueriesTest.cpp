/*
 * Checks the questions the battle world answers about its surroundings: nearest units, the ground
 * under a ray, and what a body touches. The unit searches read the unit list of the match, while
 * the ray and contact tests work on the physics world, which needs steps before contacts exist.
 * Distances come back as squares in raw fixed point, except for the distance to the goal, which is
 * linear.
 */
#include "battle/world/BodyHelpers.h"
#include "battle/world/HoverRayCastClosestCallback.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"
#include "support/NamedTeamMatch.h"

#include <gtest/gtest.h>

namespace {

using battletest::BattleWorld;

b2Vec2 queryAt(float x, float y)
{
    return b2Vec2(b2Fixed::fromFloat(x), b2Fixed::fromFloat(y));
}

class Queries : public ::testing::Test {
protected:
    Queries() { scene.world.init(&scene.resources, true, &match); }

    kv::GameObject* unit(float x, float y, int8_t side, int8_t type = 1, int resource = BattleWorld::BOX)
    {
        // A body alone is not enough to be found: the searches go through match.units, so the
        // object has to be listed there as well.
        kv::GameObject* o = scene.addBody(resource, x, y, 0, side);
        o->unitType = type;
        match.units.push_back(o);
        return o;
    }

    // Declared before the scene so that it is built first and destroyed last, because the world
    // works with its address from init onwards.
    battletest::NamedTeamMatch match;
    BattleWorld scene;
};

TEST_F(Queries, NearestEnemyFiltersSidesSensorsAndDirection)
{
    unit(1.0f, 0, 0);                                     // own side
    unit(0.5f, 0, 1, 1, BattleWorld::SENSOR_BOX);         // sensor
    unit(0.6f, 0, -2);                                    // below -1
    kv::GameObject* behind = unit(-2.0f, 0, 1);
    kv::GameObject* ahead = unit(3.0f, 0, 1);
    kv::GameObject* neutral = unit(2.5f, 0, -1);
    int64_t measure = -1;
    // The unit at -2 wins with 2 * 2 = 4. With the direction flag set, side 0 looks only towards
    // positive x, which leaves the side -1 unit at 2.5 ahead of the one at 3.
    EXPECT_EQ(scene.world.findNearestEnemy(0, queryAt(0, 0), false, -1, measure), behind);
    EXPECT_EQ(measure, 4 * 65536);
    EXPECT_EQ(scene.world.findNearestEnemy(0, queryAt(0, 0), true, -1, measure), neutral);
    // Side 1 looks the other way, towards negative x, and finds no enemy there. A failed search
    // also resets the measure to 0.
    EXPECT_EQ(scene.world.findNearestEnemy(1, queryAt(0, 0), true, -1, measure), nullptr);
    EXPECT_EQ(measure, 0);
    // The in-range form takes sides 0 and up only, and beyond the minimum distance.
    EXPECT_EQ(scene.world.findNearestEnemyInRange(0, queryAt(0, 0), true, -1, b2Fixed::fromInt(1), b2Fixed::fromInt(5),
                                                  measure),
              ahead);
    EXPECT_EQ(scene.world.findNearestOfType(1, queryAt(2.9f, 0), 1, measure), ahead);
    EXPECT_EQ(scene.world.findNearestUnitToGoal(0, measure), behind);
    // 0xF8000 is 15.5 in raw form, so the measure is the plain distance from -15.5 to -2, which is
    // 13.5.
    EXPECT_EQ(measure, static_cast<int64_t>(-2 * 65536) - (-0xF8000));
}

// Equal measures go to the first in list order; 64-bit squares keep far
// units from wrapping around into near ones; 15000.0 bounds everything.
TEST_F(Queries, TiesBoundAndWideSquares)
{
    // Both units are 3 away and measure 9, so only the list order decides between them.
    kv::GameObject* first = unit(0, 3.0f, 1);
    unit(0, -3.0f, 1);
    int64_t measure = 0;
    EXPECT_EQ(scene.world.findNearestEnemy(0, queryAt(0, 0), false, -1, measure), first);
    match.units.clear();
    kv::GameObject* far = unit(100.0f, 0, 1);
    // 300 squared is 90000, and 90000 * 65536 does not fit in 32 bits.
    unit(300.0f, 0, 1);
    EXPECT_EQ(scene.world.findNearestEnemy(0, queryAt(0, 0), false, -1, measure), far);
    EXPECT_EQ(measure, 10000ll * 65536);
    match.units.clear();
    // The bound applies to the square: 130 * 130 = 16900 is over 15000, while 100 * 100 = 10000
    // above was still under it.
    unit(130.0f, 0, 1);
    EXPECT_EQ(scene.world.findNearestEnemy(0, queryAt(0, 0), false, -1, measure), nullptr);
}

TEST_F(Queries, HoverRayPassesSensorsGroupMinusOneAndObjects)
{
    b2World* world = scene.world.physics().world();
    b2PolygonShape slab;
    slab.SetAsBox(b2Fixed::fromInt(5), b2Fixed::fromRaw(0x4000));
    b2BodyDef def;
    auto addSlab = [&](float y, bool sensor, int16_t group) {
        def.position = queryAt(0, y);
        b2FixtureDef f;
        f.shape = &slab;
        f.isSensor = sensor;
        f.filter.groupIndex = group;
        // CreateFixture clones the shape, so one local slab can serve all the bodies.
        world->CreateBody(&def)->CreateFixture(&f);
    };
    addSlab(-1.0f, true, 0);
    addSlab(-2.0f, false, -1);
    scene.addBody(BattleWorld::BOX, 0, -3.0f, 0);
    HoverRayCastClosestCallback nothing;
    world->RayCast(&nothing, queryAt(0, 0), queryAt(0, -4.0f));
    EXPECT_FALSE(nothing.m_hit);
    addSlab(-5.0f, false, 0);
    // The slab behind the first one checks that the closest hit is kept. The slabs are 0.25 high
    // on each side of their centre, so the ray from above meets the first at -5 + 0.25 = -4.75.
    addSlab(-6.0f, false, 0);
    HoverRayCastClosestCallback ground;
    world->RayCast(&ground, queryAt(0, 0), queryAt(0, -10.0f));
    ASSERT_TRUE(ground.m_hit);
    EXPECT_NEAR(ground.m_point.y.toFloat(), -4.75f, 0.01f);
    EXPECT_NEAR(ground.m_normal.y.toFloat(), 1.0f, 0.001f);
}

TEST_F(Queries, ContactStateGapsAndRotation)
{
    kv::GameObject* floor = scene.addBody(BattleWorld::BOX, 0, 0, 0);
    // The boxes reach 0.5 from their centres, so 0.9 apart they overlap by 0.1 and the steps below
    // can create a contact.
    kv::GameObject* box = scene.addBody(BattleWorld::BOX, 0, 0.9f, 2, 1);
    kv::GameObject* sensor = scene.addBody(BattleWorld::SENSOR_BOX, 0.3f, 0.5f, 0);
    for (int i = 0; i < 3; ++i) {
        scene.world.physics().step();
    }
    EXPECT_EQ(kv::getContactState(kv::physicalBodyOf(box)), kv::CONTACT_SOLID);
    // The state is worked out from the touching object at the time of the call, so changing its
    // type or side shows without another step.
    floor->unitType = 3;
    EXPECT_EQ(kv::getContactState(kv::physicalBodyOf(box)), kv::CONTACT_SOLID | kv::CONTACT_UNIT);
    EXPECT_EQ(kv::getContactState(kv::physicalBodyOf(sensor)), 0);
    EXPECT_TRUE(kv::isTouchingSide(kv::physicalBodyOf(floor), 1));
    EXPECT_FALSE(kv::isTouchingSide(kv::physicalBodyOf(floor), 0));
    EXPECT_FALSE(kv::isTouchingGround(kv::physicalBodyOf(box)));
    floor->side = -5;
    EXPECT_TRUE(kv::isTouchingGround(kv::physicalBodyOf(box)));
    EXPECT_FALSE(kv::isTouchingChain(kv::physicalBodyOf(box)));

    const b2Vec2 gap = kv::getObjectGap(box, floor);
    // A negative gap is an overlap on that axis.
    EXPECT_LT(gap.x.raw(), 0);
    EXPECT_LT(gap.y.raw(), 0);
    // The floor's bottom lies at -0.5, raw -32768. The first number is the tolerance, the second
    // the level to compare with.
    EXPECT_TRUE(kv::isBottomNear(floor, b2Fixed::fromRaw(100), b2Fixed::fromRaw(-32768)));
    EXPECT_FALSE(kv::isBottomNear(floor, b2Fixed::fromRaw(100), b2Fixed()));

    struct Turn {
        int32_t angle;
        float x, y;
    };
    // The raw angles are pi (205887) and half pi (102943). The fourth case adds three full turns
    // of 411774 to pi and must give the same result as pi alone.
    for (const Turn& t : {Turn{205887, -1.0f, 0.0f}, Turn{102943, 0.0f, 1.0f}, Turn{-102943, 0.0f, -1.0f},
                          Turn{205887 + 411774 * 3, -1.0f, 0.0f}, Turn{0, 1.0f, 0.0f}}) {
        const b2Vec2 r = kv::rotateVector(queryAt(1.0f, 0), b2Fixed::fromRaw(t.angle));
        EXPECT_NEAR(r.x.toFloat(), t.x, 0.002f) << t.angle;
        EXPECT_NEAR(r.y.toFloat(), t.y, 0.002f) << t.angle;
    }
}

} // namespace
