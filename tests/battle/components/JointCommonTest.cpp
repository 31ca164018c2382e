/*
 * Drives the shared joint code through a small test joint and a real physics world. setLink stores
 * a target in a pair of link records and, unless the world is loading or the call is deferred, has
 * createPhysics drop the old joint and build one between the linked bodies. With one link empty
 * the ground body takes that side; with both empty no joint is made. The joint, the records and
 * the world's signal list must stay in step when bodies or targets go away.
 */
#include "battle/components/JointCommon.h"
#include "battle/components/LinkRecord.h"
#include "battle/world/GameWorld.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "support/BattleWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using battletest::BattleWorld;

// A joint type as the real ones build theirs: one revolute joint between the linked bodies.
class HingeJoint : public kv::JointCommon {
public:
    explicit HingeJoint(kv::GameObject* owner) : JointCommon(owner) {}
    int getType() const override { return 3; }
    const void* getSavedData() const override { return m_words; }
    void* getSavedData() override { return m_words; }
    // The first two words are the saved block and the last two the live one, so the array must
    // hold twice getBlockWords.
    const void* getData() const override { return m_words + 2; }
    void* getData() override { return m_words + 2; }
    void applyValue(int, int) override {}
    void resetData(kv::GameWorld*) override {}
    int getBlockWords() const override { return 2; }

    void createPhysics(kv::GameWorld* world) override
    {
        // Counted before the early return, so builds shows how often a build was asked for, not
        // how many joints were made.
        ++builds;
        // Must come before the return below: otherwise a joint whose links were cleared would stay
        // in the world.
        destroyJoint(world);
        const Bodies bodies = getLinkedBodies(world);
        if (bodies.a == nullptr || bodies.b == nullptr) {
            return;
        }
        b2RevoluteJointDef def;
        def.Initialize(bodies.a, bodies.b, bodies.b->GetPosition());
        def.userData = this;
        m_joint = world->physics().world()->CreateJoint(&def);
    }

    int builds = 0;

private:
    uint32_t m_words[4] = {};
};

TEST(JointCommon, SecondLinkAloneJoinsTheGroundBody)
{
    BattleWorld w;
    kv::GameObject* wheel = w.addBody(BattleWorld::CIRCLE, 0, 0, 2);
    HingeJoint hinge(wheel);
    EXPECT_EQ(hinge.getLinks()->size(), 0u);
    hinge.setLink(&w.world, 1, wheel->physical, false);
    // Setting link 1 creates the record for link 0 as well, with no target, so a record's index
    // matches its place in the list.
    ASSERT_EQ(hinge.getLinks()->size(), 2u);
    EXPECT_EQ((*hinge.getLinks())[0]->target, nullptr);
    EXPECT_EQ((*hinge.getLinks())[1]->index, 1);
    ASSERT_NE(hinge.joint(), nullptr);
    EXPECT_EQ(hinge.joint()->GetBodyA(), w.world.physics().groundBody());
    EXPECT_EQ(hinge.joint()->GetBodyB(), static_cast<kv::CompPhysical*>(wheel->physical)->getBody());

    // Loading or deferring waits for the physics creation; other indices are ignored.
    w.world.setFlags(w.world.flags() | kv::GameWorld::FLAG_LOADING);
    hinge.setLink(&w.world, 0, wheel->physical, false);
    w.world.setFlags(w.world.flags() & ~kv::GameWorld::FLAG_LOADING);
    hinge.setLink(&w.world, 0, wheel->physical, true);
    hinge.setLink(&w.world, 2, wheel->physical, false);
    hinge.clearLink(&w.world, -1, nullptr);
    // Still the one build from the first setLink: loading, deferral, index 2 and index -1 each
    // prevented another.
    EXPECT_EQ(hinge.builds, 1);
    EXPECT_EQ(hinge.getLinks()->size(), 2u);

    // Both links cleared: the old joint goes and none is made.
    hinge.clearLink(&w.world, 0, nullptr);
    hinge.clearLink(&w.world, 1, nullptr);
    hinge.createPhysics(&w.world);
    EXPECT_EQ(hinge.joint(), nullptr);
    EXPECT_EQ(w.world.physics().world()->GetJointCount(), 0);
}

TEST(JointCommon, DestroyingATargetOrABodyLeavesTheRecordsSafe)
{
    BattleWorld w;
    kv::GameObject* a = w.addBody(BattleWorld::BOX, 0, 0, 2);
    kv::GameObject* b = w.addBody(BattleWorld::BOX, 1, 0, 2);
    HingeJoint hinge(a);
    // Deferred, so no joint is built against the ground while the second link is missing; the next
    // call builds it with both bodies.
    hinge.setLink(&w.world, 0, a->physical, true);
    hinge.setLink(&w.world, 1, b->physical, false);
    ASSERT_NE(hinge.joint(), nullptr);
    EXPECT_EQ(w.world.signals().records().size(), 2u);

    // The body goes: the destruction listener makes the component forget its joint.
    b->physical->destroyPhysics(&w.world);
    EXPECT_EQ(hinge.joint(), nullptr);
    // The target goes: its record stays, aimed at nothing.
    w.world.signals().releaseTarget(&w.world, b->physical);
    ASSERT_EQ(hinge.getLinks()->size(), 2u);
    EXPECT_EQ((*hinge.getLinks())[1]->target, nullptr);
    EXPECT_EQ((*hinge.getLinks())[0]->target, a->physical);

    // Releasing twice frees the records once.
    hinge.destroyPhysics(&w.world);
    EXPECT_TRUE(hinge.getLinks()->empty());
    EXPECT_TRUE(w.world.signals().records().empty());
    hinge.destroyPhysics(&w.world);
    EXPECT_TRUE(w.world.signals().records().empty());
}

TEST(JointCommon, AnchorsOfTheBaseAreZeroAndIgnored)
{
    kv::GameObject owner;
    HingeJoint hinge(&owner);
    hinge.setAnchorOffset(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(hinge.hasAnchorOffset(), 0);
    // Still zero after the 1, 2, 3 set above: the base drops the values, and hasAnchorOffset
    // returns 0 to match.
    EXPECT_EQ(hinge.getAnchorOffset()[0], 0.0f);
    EXPECT_STREQ(hinge.getLinkName(5), "Jointed Objects");
    // Without a world the records are plain allocations the component frees.
    hinge.setLink(nullptr, 0, nullptr, false);
    EXPECT_EQ(hinge.getLinks()->size(), 2u);
}

} // namespace
