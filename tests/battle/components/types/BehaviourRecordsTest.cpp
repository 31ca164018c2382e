/*
 * Checks that component state survives being written to bytes and read back. One test sends
 * made-up bytes through a read and a second write for a table of component types, one compares the
 * start of a default record with literal bytes, and the last takes latches and a homing target
 * through their link entries. Pointers are stored as list positions, so the test builds an index
 * table that translates both ways; it has to be filled once the joints exist and stay the same
 * between writing and reading.
 */
#include "battle/components/ComponentFactory.h"
#include "battle/components/SnapshotLinks.h"
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompSticky.h"
#include "support/BattleWorldFixture.h"
#include "support/ComponentRecord.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every behaviour record has its size, and a record read into a component
// made as a restore makes it (no file defaults) writes the same bytes
// again: each field lands where it was read from. Byte fields read back
// as 0 or 1, so the pattern holds 1 there.
TEST(BehaviourRecords, RoundTripEveryByte)
{
    // One component type: its number, the length of its record in bytes and the offsets of its
    // single-byte fields. Type 26, for instance, has 21 = 5 * 4 + 1 bytes, and its byte at offset
    // 4 shifts what follows off four-byte alignment.
    struct Case {
        int type;
        size_t size;
        std::vector<size_t> byteFields;
    };
    const Case cases[] = {
        {15, 20, {}}, {36, 40, {}}, {26, 21, {4}},  {24, 36, {}}, {25, 32, {}}, {28, 21, {16}}, {19, 64, {}},
        {16, 28, {}}, {34, 16, {}}, {30, 21, {8}},  {3, 4, {}},   {27, 68, {}}, {12, 44, {}},   {37, 20, {}},
    };
    battletest::BattleWorld scene;
    kv::GameObject* owner = scene.addBody(battletest::BattleWorld::BOX, 0, 0, 2, 0);
    owner->name = "LEADER1";
    for (const Case& c : cases) {
        std::vector<uint8_t> pattern(c.size);
        for (size_t i = 0; i < c.size; ++i) {
            // Gives 11, 48, 85 and so on, cut to eight bits. As 37 is odd, no value repeats within
            // 256 bytes, and the longest record here has 68, so a field that lands in the wrong
            // place shows.
            pattern[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        for (size_t i : c.byteFields) {
            pattern[i] = 1;
        }
        kv::Component* original = kv::createComponent(scene.world.registry(), owner, c.type, 0, true);
        // The false leaves the defaults out, so what this component writes below has to come from
        // the bytes it read; the one above serves for the length check.
        kv::Component* restored = kv::createComponent(scene.world.registry(), owner, c.type, 0, false);
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(battletest::componentRecord(*original).size(), c.size) << c.type;
        b2StateStream in(pattern.data(), static_cast<int64_t>(pattern.size()));
        restored->readState(in);
        // Nothing left over means that reading takes exactly as many bytes as the record has.
        EXPECT_EQ(in.GetRemaining(), 0) << c.type;
        EXPECT_EQ(battletest::componentRecord(*restored), pattern) << c.type;
        // Neither component was added to the owner, so the loop destroys both itself before the
        // next type.
        kv::destroyComponent(scene.world.registry(), &scene.world, original);
        kv::destroyComponent(scene.world.registry(), &scene.world, restored);
    }
}

// Flag words are big-endian, float parameters little-endian.
TEST(BehaviourRecords, MixedEncodings)
{
    battletest::BattleWorld scene;
    kv::GameObject* owner = scene.addBody(battletest::BattleWorld::BOX, 0, 0, 2, 0);
    kv::Component* sticky = kv::createComponent(scene.world.registry(), owner, kv::CompSticky::TYPE, 0, true);
    const std::vector<uint8_t> record = battletest::componentRecord(*sticky);
    // Three words of four bytes. 10.0f is 0x41200000, stored lowest byte first as 00 00 20 41,
    // while the flag word 1 has its lowest byte last.
    const std::vector<uint8_t> head(record.begin(), record.begin() + 12);
    // Flags 1; StickyValue 10.0; HoldTicks 120.0.
    EXPECT_EQ(head, std::vector<uint8_t>({0, 0, 0, 1, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xF0, 0x42}));
    kv::destroyComponent(scene.world.registry(), &scene.world, sticky);
}

} // namespace

namespace {

// Indices by position in two plain lists.
struct ListLinks : kv::SnapshotLinkIndex, kv::SnapshotLinkTable {
    std::vector<b2Joint*> joints;
    std::vector<kv::GameObject*> objects;
    template <class T>
    static int32_t find(const std::vector<T*>& list, const T* item)
    {
        // A pointer that is not in the list gives -1, which the lookups below turn back into null.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == item) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    int32_t jointIndex(const b2Joint* joint) const override { return find(joints, joint); }
    int32_t objectIndex(const kv::GameObject* object) const override { return find(objects, object); }
    b2Joint* jointAt(int32_t i) const override
    {
        return i >= 0 && static_cast<size_t>(i) < joints.size() ? joints[static_cast<size_t>(i)] : nullptr;
    }
    kv::GameObject* objectAt(int32_t i) const override
    {
        return i >= 0 && static_cast<size_t>(i) < objects.size() ? objects[static_cast<size_t>(i)] : nullptr;
    }
};

// The link entries of latches and tracked targets go out as indices and
// come back as the same pointers; a count beyond the bytes is refused.
TEST(BehaviourRecords, LinkEntriesOfLatchesAndTargets)
{
    battletest::MicroBattle battle;
    auto objects = battle.load({battletest::MicroObject("box", 0, 5.0f, 2)
                                    .with(kv::CompSticky::TYPE, kv::CompSticky::FLAG_MANY)
                                    .with(kv::CompHomingLinear::TYPE, 1),
                                battletest::MicroObject("box", 0, 6.0f, 2), battletest::MicroObject("box", 2.0f, 6.0f, 2)});
    auto* sticky = battletest::MicroBattle::comp<kv::CompSticky>(objects[0]);
    const b2Vec2 up(b2Fixed(), b2Fixed::fromInt(1));
    ASSERT_TRUE(sticky->attach(&battle.match, objects[1], battletest::MicroBattle::bodyOf(objects[1]), b2Vec2(), up, 0));
    ASSERT_TRUE(sticky->attach(&battle.match, objects[2], battletest::MicroBattle::bodyOf(objects[2]), b2Vec2(), up, 0));
    // A value of its own on the second latch lets a lost or swapped tick count show up below.
    sticky->latches()[1].ticks = 77;
    auto* homing = battletest::MicroBattle::comp<kv::CompHomingLinear>(objects[0]);
    homing->setTarget(objects[2]);
    ListLinks links;
    links.objects = objects;
    // Runs after both attaches, since the joints that the latches point to have to be in the
    // world's list by then.
    for (b2Joint* j = battle.match.world->physics().world()->GetJointList(); j != nullptr; j = j->GetNext()) {
        links.joints.push_back(j);
    }
    std::vector<uint8_t> bytes(64);
    b2StateStream out(bytes.data(), static_cast<int64_t>(bytes.size()));
    sticky->writeLinks(out, links);
    homing->writeLinks(out, links);
    // 32 bytes: 4 for the count, 12 for each of the two latches and 4 for the homing target.
    // Twelve bytes give the joint, the target and the ticks four each.
    ASSERT_EQ(out.GetPosition(), 4 + 2 * 12 + 4);
    // Copied before the clear, because the comparison needs the old pointers. With both components
    // emptied, the values checked below have to come from the bytes.
    const std::vector<kv::CompSticky::Latch> before = sticky->latches();
    sticky->latches().clear();
    homing->setTarget(nullptr);
    b2StateStream in(bytes.data(), out.GetPosition());
    // Both components share one stream, so they have to be read in the order they were written,
    // sticky first.
    ASSERT_TRUE(sticky->readLinks(in, links));
    homing->readLinks(in, links);
    ASSERT_EQ(sticky->latches().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sticky->latches()[i].joint, before[i].joint);
        EXPECT_EQ(sticky->latches()[i].target, before[i].target);
        EXPECT_EQ(sticky->latches()[i].ticks, before[i].ticks);
    }
    EXPECT_EQ(homing->target(), objects[2]);
    // A leading count of 0x10 means at least 16 entries in either byte order, so 192 bytes or
    // more, while only 4 bytes follow it.
    const uint8_t hostile[8] = {0x10, 0, 0, 0, 0, 0, 0, 0};
    b2StateStream bad(hostile, sizeof(hostile));
    EXPECT_FALSE(sticky->readLinks(bad, links));
    // The refused read leaves the two latches from before in place.
    EXPECT_EQ(sticky->latches().size(), 2u);
}

} // namespace
