/*
 * Checks how collision fixtures are built from shape outlines and how they change when an object
 * is mirrored or rescaled. The tests put objects into a fresh BattleWorld, take the Box2D body
 * behind them and read its fixture list directly. Sizes are compared as raw b2Fixed numbers, where
 * 65536 stands for 1.0, so the expected values are exact. A body's newest fixture stands first in
 * its list, and several checks depend on that order.
 */
#include "battle/world/BodyHelpers.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "support/BattleWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using battletest::BattleWorld;

// The z part of the cross product of two edge vectors. It is positive when b lies
// counter-clockwise of a, which is how the mirror test reads the winding of three vertices.
b2Fixed cross(const b2Vec2& a, const b2Vec2& b)
{
    return a.x * b.y - a.y * b.x;
}

TEST(PhysicsWorldFixtures, SideOneMirrorsPolygonsWithTheirWindingAndCircleCentres)
{
    BattleWorld scene;
    // The triangle is lopsided so that an unmirrored copy cannot pass for a mirrored one: (1, 0)
    // and (0.25, 1) must become (-1, 0) and (-0.25, 1). Fixed point holds these coordinates
    // exactly, which lets the comparison below use ==.
    const int32_t wedge = scene.resources.add("wedge", {[] {
                                                  kv::ShapeOutline o;
                                                  o.init(0, 3, 0);
                                                  o.append(0.0f, 0.0f);
                                                  o.append(1.0f, 0.0f);
                                                  o.append(0.25f, 1.0f);
                                                  return o;
                                              }()});
    const b2PolygonShape* left = static_cast<b2PolygonShape*>(
        kv::physicalBodyOf(scene.addBody(wedge, 0, 0, 0, 0))->GetFixtureList()->GetShape());
    kv::GameObject* mirrored = scene.addBody(wedge, 0, 0, 0, 1);
    const b2PolygonShape* right = static_cast<b2PolygonShape*>(kv::physicalBodyOf(mirrored)->GetFixtureList()->GetShape());
    ASSERT_EQ(left->m_count, 3);
    ASSERT_EQ(right->m_count, 3);
    // Every vertex has its mirror image, and both keep counter-clockwise order.
    for (int i = 0; i < 3; ++i) {
        // Vertices are searched for, not matched by index: negating x alone would reverse the
        // winding, so keeping it means storing them in another order.
        bool found = false;
        for (int j = 0; j < 3; ++j) {
            found |= right->m_vertices[j].x == -left->m_vertices[i].x && right->m_vertices[j].y == left->m_vertices[i].y;
        }
        EXPECT_TRUE(found) << i;
    }
    EXPECT_GT(cross(right->m_vertices[1] - right->m_vertices[0], right->m_vertices[2] - right->m_vertices[0]).raw(), 0);
    EXPECT_NE(static_cast<kv::CompPhysical*>(mirrored->physical)->saved().flags & kv::CompPhysical::FLAG_MIRRORED, 0u);

    const b2CircleShape* circle = static_cast<b2CircleShape*>(
        kv::physicalBodyOf(scene.addBody(BattleWorld::CIRCLE, 0, 0, 0, 1))->GetFixtureList()->GetShape());
    // Raw -16384 is -0.25, so the centre lies on the negative side, while the radius stays
    // positive at 0.5.
    EXPECT_EQ(circle->m_p.x.raw(), -16384);
    EXPECT_EQ(circle->m_radius.raw(), 32768);
}

TEST(PhysicsWorldFixtures, CollisionClassAndSensorOverrideTheComponent)
{
    BattleWorld scene;
    const b2Fixture* class2 = kv::physicalBodyOf(scene.addBody(BattleWorld::CLASS2_BOX, 0, 0, 2))->GetFixtureList();
    EXPECT_EQ(class2->GetFilterData().categoryBits, 0x0004);
    // 0x0004 is the single bit 1 << 2 and 0x000E covers bits 1 to 3, so fixtures of this class
    // also accept each other.
    EXPECT_EQ(class2->GetFilterData().maskBits, 0x000E);
    // Fixtures as created, before the component applies its values.
    kv::GameObject* o = scene.addBody(BattleWorld::SENSOR_BOX, 0, 0, 2);
    // The component's density separates the two builds below: the sensor ignores it and gets 0.1
    // (6553.6 cut to 6553), while the plain box takes it over as 3 * 65536.
    static_cast<kv::CompPhysical*>(o->physical)->saved().density = 3.0f;
    b2Body* body = scene.world.physics().createBody(o, 0, 0, 0);
    scene.world.physics().createFixtures(o, body, 0, 0, 1, 1, 0);
    EXPECT_TRUE(body->GetFixtureList()->IsSensor());
    EXPECT_EQ(body->GetFixtureList()->GetDensity().raw(), 6553);
    // With another resource index the second call builds from a different outline on the same
    // body. GetFixtureList then returns the new fixture, not the sensor.
    o->resourceIndex = BattleWorld::BOX;
    scene.world.physics().createFixtures(o, body, 0, 0, 1, 1, 0);
    EXPECT_FALSE(body->GetFixtureList()->IsSensor());
    EXPECT_EQ(body->GetFixtureList()->GetDensity().raw(), 3 * 65536);
    // This body was created by hand, apart from the one addBody made, so the test destroys it
    // itself.
    scene.world.physics().destroyBody(body);
}

TEST(PhysicsWorldFixtures, TerrainChainIsOpenWithTheGroupOfItsShape)
{
    BattleWorld scene;
    kv::ShapeOutline outline;
    outline.init(0, 16, 0);
    outline.append(0, 0);
    outline.append(1, 0);
    outline.append(1, 1);
    struct Case {
        float group;
        int16_t index;
    };
    // The group is cut to a whole number and negated: 2.7 becomes 2 and then -2. In Box2D two
    // fixtures sharing a negative group never collide and those sharing a positive one always do;
    // zero leaves it to the category and mask bits.
    for (const Case& c : {Case{2.7f, -2}, Case{-3.0f, 3}, Case{0.0f, 0}}) {
        b2Body* body = scene.world.physics().createChainBody(outline, 5.0f, -1.0f, c.group);
        ASSERT_NE(body, nullptr);
        const b2Fixture* f = body->GetFixtureList();
        EXPECT_EQ(f->GetFilterData().groupIndex, c.index) << c.group;
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0007);
        EXPECT_EQ(f->GetUserData(), nullptr);
        EXPECT_EQ(body->GetUserData(), nullptr);
        const b2ChainShape* chain = static_cast<const b2ChainShape*>(f->GetShape());
        // Three vertices, two segments: the closing edge is not there.
        EXPECT_EQ(chain->GetChildCount(), 2);
        // The position is added to the vertices themselves: (1, 1) moved by (5, -1) gives (6, 0).
        EXPECT_EQ(chain->m_vertices[2].x.raw(), 6 * 65536);
        EXPECT_EQ(chain->m_vertices[2].y.raw(), 0);
    }
    kv::ShapeOutline single;
    single.init(0, 16, 0);
    single.append(0, 0);
    // A single vertex makes no segment, so no body comes back.
    EXPECT_EQ(scene.world.physics().createChainBody(single, 0, 0, 0), nullptr);
}

TEST(PhysicsWorldFixtures, RescaleSkipsKeepSizeFixturesWithoutShiftingTheOthers)
{
    BattleWorld scene;
    // The outline that keeps its size sits between two that scale. If skipping it lost count, the
    // box or the circle would be rebuilt from the wrong outline.
    kv::ShapeOutline kept = battletest::boxOutline(0.25f);
    kept.setFlag(kv::ShapeOutline::FLAG_KEEP_SIZE, 1);
    const int32_t three =
        scene.resources.add("three", {battletest::boxOutline(0.5f), kept, battletest::circleOutline(1.0f, 0, 0.5f)});
    kv::GameObject* o = scene.addBody(three, 0, 0, 2);
    kv::rescaleFixtures(scene.resources, o, b2Fixed::fromInt(2), true);
    // The newest fixture (the circle) is first in the list.
    const b2Fixture* f = kv::physicalBodyOf(o)->GetFixtureList();
    const b2CircleShape* circle = static_cast<const b2CircleShape*>(f->GetShape());
    EXPECT_EQ(circle->m_radius.raw(), 65536);
    EXPECT_EQ(circle->m_p.x.raw(), 2 * 65536);
    const b2PolygonShape* small = static_cast<const b2PolygonShape*>(f->GetNext()->GetShape());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(small->m_vertices[i].x.raw() < 0 ? -small->m_vertices[i].x.raw() : small->m_vertices[i].x.raw(), 16384);
    }
    const b2PolygonShape* big = static_cast<const b2PolygonShape*>(f->GetNext()->GetNext()->GetShape());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(big->m_vertices[i].x.raw() < 0 ? -big->m_vertices[i].x.raw() : big->m_vertices[i].x.raw(), 65536);
    }
    EXPECT_GT(kv::physicalBodyOf(o)->GetMass().raw(), 4 * 65536);

    kv::GameObject* bodiless = scene.world.createObject(scene.world.objects(), three, kv::ObjectTransform(), false, 0);
    // This object has no body. The call passes by simply returning, so there is nothing to expect
    // afterwards.
    kv::rescaleFixtures(scene.resources, bodiless, b2Fixed::fromInt(2), true);
}

} // namespace
