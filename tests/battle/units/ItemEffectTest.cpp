/*
 * Runs item effects in a small battle and checks what they spawn, push, flag or change, and on
 * which tick they end. Each test starts items through the unit system, advances them with
 * tickEffect, then reads back the effect's fields, the unit list or the recorded sounds. The
 * physics world moves only where a test calls b.step, so elsewhere a velocity or position is what
 * the effect or the spawn set. The item values come from the sample rules, edited as JSON and
 * parsed into the global BattleConfig, which is why it is reset after each test.
 */
#include "battle/match/MatchUnitList.h"
#include "battle/units/ItemEffect.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "support/UnitBattleFixture.h"

#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>

namespace {

using battletest::RecordingBattleSounds;
using battletest::UnitBattle;

// The sample battle rules with some items' EffectValue replaced; false
// when the sample pack or its rules do not load.
bool loadRulesWithItemValues(const std::map<int, int>& values)
{
    // The bundle directory is global state, so it points at the build data only while the pack is
    // in use and goes back to null before the first return.
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    const bool opened = f::ResourcePack::open("live.bin", 4) == 0;
    uint32_t length = 0;
    std::string error;
    uint8_t* text = opened ? f::ResourcePack::readWhole("/logic/settings.json", 4, 0, length, error) : nullptr;
    f::ResourcePack::close(4);
    f::File::setBundleDirectory(nullptr);
    if (text == nullptr) {
        return false;
    }
    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* begin = reinterpret_cast<const char*>(text);
    const bool parsed = reader->parse(begin, begin + length, &root, &errors);
    // The parsed values live in root, so the buffer can go here, ahead of the parse check, and is
    // freed on both paths.
    delete[] text;
    if (!parsed) {
        return false;
    }
    for (const auto& [item, value] : values) {
        // The item number indexes a JSON array. Only EffectValue is replaced, so the item's other
        // settings stay as the sample has them.
        root["Items"]["Data"][item]["EffectValue"] = value;
    }
    const std::string edited = Json::writeString(Json::StreamWriterBuilder(), root);
    return kv::BattleConfig::parse(edited.data(), static_cast<int32_t>(edited.size()));
}

// Ids run on from 1: the eight units take 1 to 8, ITEM1 gets 9 and ITEM2 gets 10.
kv::LevelSource itemPrototypes()
{
    kv::LevelSource source;
    int32_t id = 1;
    for (int type : {19, 43, 47, 48, 50, 51, 55, 57}) {
        source.objects.push_back(battletest::unitPrototype(id++, "UNIT" + std::to_string(type)));
    }
    source.objects.push_back(battletest::pickupPrototype(id++, "ITEM1", "box", 7));
    source.objects.push_back(battletest::unitPrototype(id++, "ITEM2"));
    return source;
}

// GoogleTest builds a new fixture for each test, so b, its effect and its tick counter start
// fresh, whereas BattleConfig outlives the test.
class ItemEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(b.ready);
        // Each pair is an item number and its EffectValue; the expected counts and durations below
        // follow from these. Members are constructed before SetUp runs, so the rules replace the
        // ones b was built under.
        ASSERT_TRUE(loadRulesWithItemValues({{0, 3}, {3, 1}, {4, 40}, {5, 2}, {12, 4}, {6, 600}, {14, 2}}));
    }
    void TearDown() override { kv::BattleConfig::resetDefaults(); }

    kv::ItemEffect& effect() { return b.layer.itemEffect(); }
    // Ticks the effect alone, as the match's tick does before the world step.
    void tickEffect(int count)
    {
        // The effect sees match.tick before the increment, so from tick 0 the first call runs as
        // tick 0 and the tenth as tick 9, the numbers the sounds are recorded under.
        for (int i = 0; i < count; ++i) {
            b.match.unitSystem().tickManaState(b.match);
            ++b.match.tick;
        }
    }

    UnitBattle b{itemPrototypes()};
};

// Item 0 has EffectValue 3: one unit appears at once and the other two on ticks 9 and 19. The
// effect is over before the 25 ticks have run out, so no fourth unit comes.
TEST_F(ItemEffectTest, SpawnerItemSpawnsEveryTenTicksUntilItsCount)
{
    b.match.unitSystem().startItem(b.match, 0, 4, -1, 0xA0000);
    EXPECT_EQ(effect().kind, 2);
    ASSERT_EQ(b.units().size(), 1u);
    EXPECT_EQ(b.units()[0]->unitType, 50);
    EXPECT_EQ(b.units()[0]->side, -1);
    EXPECT_EQ(b.units()[0]->level, 4);
    // 0xA0000 is 10.0 in 16.16 fixed point, the same y that was passed to startItem.
    EXPECT_EQ(UnitBattle::bodyOf(b.units()[0])->GetPosition().y.raw(), 0xA0000);
    EXPECT_EQ(b.match.unitSystem().itemUnitLevel(b.match), 4);
    tickEffect(25);
    EXPECT_EQ(b.units().size(), 3u);
    // The unit spawned by startItem itself leaves no spawn sound, hence two entries for three
    // units.
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::SPAWN_SOUND, 50), (std::vector<int>{9, 19}));
    EXPECT_EQ(effect().kind, 0);
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::SFX, 51), std::vector<int>{0});

    // Item 14 draws its x from the match's first generator at tick 59.
    b.match.random.setSeed(11);
    kv::BattleRandom expected;
    expected.setSeed(11);
    // Subtracting 0x80000, half of the bound passed to rand, centres the range on x = 0. This is
    // the first draw after the seed, so another draw earlier in the run would break the match.
    const int32_t x = static_cast<int32_t>(expected.rand(0x100000)) - 0x80000;
    b.match.tick = 0;
    b.match.unitSystem().startItem(b.match, 14, 0, -1, 0xA0000);
    tickEffect(60);
    // EffectValue 2 adds two units to the three left by item 0; the one at index 4 is the later of
    // them.
    ASSERT_EQ(b.units().size(), 5u);
    EXPECT_EQ(UnitBattle::bodyOf(b.units()[4])->GetPosition().x.raw(), x);
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::SPAWN_SOUND, 50).back(), 59);
    EXPECT_EQ(effect().kind, 0);
}

// EffectValue 4 gives five units, at x = -8, -4, 0, 4 and 8. startItem spawns none of them; they
// all come on the first tick, which also ends the effect.
TEST_F(ItemEffectTest, RowItemSpawnsEffectValuePlusOneUnitsAcrossTheField)
{
    b.match.unitSystem().startItem(b.match, 12, 0, -1, 0xA0000);
    EXPECT_EQ(effect().kind, 10);
    EXPECT_TRUE(b.units().empty());
    tickEffect(1);
    ASSERT_EQ(b.units().size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const b2Body* body = UnitBattle::bodyOf(b.units()[static_cast<size_t>(k)]);
        EXPECT_EQ(b.units()[static_cast<size_t>(k)]->unitType, 43);
        EXPECT_EQ(body->GetPosition().x.raw(), (-8 + 4 * k) * 65536);
        // Only x is exact: y may lie anywhere from 10.0 up to, but not including, 15.0.
        EXPECT_GE(body->GetPosition().y.raw(), 0xA0000);
        EXPECT_LT(body->GetPosition().y.raw(), 0xF0000);
        EXPECT_EQ(body->GetLinearVelocity().y.raw(), -20 * 65536);
    }
    EXPECT_EQ(effect().kind, 0);
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::SFX, 44), std::vector<int>{0});
}

// With EffectValue 600 the effect is still running after 600 ticks and ends on the next one. The
// fury rate replaces the match's own rate of 4 and is not added to it.
TEST_F(ItemEffectTest, ManaFuryLastsEffectValuePlusOneTicksAtTheFuryRate)
{
    b.match.manaPerTick = 4;
    b.match.unitSystem().startItem(b.match, 6, 0, -1, 0xA0000);
    EXPECT_EQ(b.match.unitSystem().manaPerTick(b.match), kv::BattleConfig::getManaFuryAddPerTick());
    tickEffect(600);
    EXPECT_EQ(effect().kind, kv::ItemEffect::KIND_FURY);
    tickEffect(1);
    EXPECT_EQ(effect().kind, 0);
    EXPECT_EQ(b.match.unitSystem().manaPerTick(b.match), 4);
}

// Collecting and ending are separate steps: onTetherCollected moves phase from 1 to 2 and leaves
// kind alone, and the next tick clears the effect and destroys the anchor body.
TEST_F(ItemEffectTest, CollectedPickupEndsTheTetherOnTheNextTick)
{
    b.match.unitSystem().startItem(b.match, 1, 0, -1, 0xA0000);
    EXPECT_EQ(effect().kind, 1);
    ASSERT_EQ(b.units().size(), 1u);
    kv::GameObject* pickup = b.units()[0];
    EXPECT_EQ(pickup->side, -4);
    EXPECT_EQ(pickup->unitType, 1);
    b2Body* anchor = effect().anchor;
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetType(), b2_kinematicBody);
    EXPECT_EQ(anchor->GetPosition().y.raw(), 24 * 65536);
    ASSERT_NE(anchor->GetJointList(), nullptr);
    const int32_t bodies = b.world().physics().world()->GetBodyCount();
    EXPECT_EQ(effect().anchorBodyIndex(*b.world().physics().world()), 0);  // the newest body comes first

    b.step(3);
    EXPECT_EQ(effect().phase, 1);
    b.match.unitSystem().onTetherCollected(b.match);
    EXPECT_EQ(effect().phase, 2);
    EXPECT_EQ(effect().kind, 1);
    tickEffect(1);
    EXPECT_EQ(effect().kind, 0);
    EXPECT_EQ(effect().anchor, nullptr);
    EXPECT_EQ(b.world().physics().world()->GetBodyCount(), bodies - 1);
}

// Item 3 is not a tether, so the collect call must leave its phase at 1.
TEST_F(ItemEffectTest, WithoutAnAnchorCollectingChangesNothingAndATetherEnds)
{
    b.match.unitSystem().startItem(b.match, 3, 0, -1, 0xA0000);
    b.match.unitSystem().onTetherCollected(b.match);
    EXPECT_EQ(effect().phase, 1);
    // A restored tether whose anchor was not found ends instead of running forever.
    b.match.unitSystem().startItem(b.match, 1, 0, -1, 0xA0000);
    // This drops only the pointer; the anchor body itself stays in the world.
    effect().anchor = nullptr;
    tickEffect(1);
    EXPECT_EQ(effect().kind, 0);
}

// Arming deactivates the box's body but keeps the box in the unit list at index 0. The eight
// pieces therefore sit at 1 to 8, and the count goes from 1 to 9 on the thirtieth tick.
TEST_F(ItemEffectTest, BurstBoxScattersEightPiecesThirtyTicksAfterItDied)
{
    b.match.unitSystem().startItem(b.match, 9, 0, -1, 0xA0000);
    EXPECT_EQ(effect().kind, 9);
    ASSERT_NE(effect().unit, nullptr);
    ASSERT_NE(effect().anchor, nullptr);
    kv::GameObject* box = effect().unit;
    b.match.unitSystem().takeBoxPosition(b.match, box, nullptr);
    EXPECT_EQ(effect().armed, 1);
    EXPECT_FALSE(UnitBattle::bodyOf(box)->IsActive());
    tickEffect(29);
    EXPECT_EQ(b.units().size(), 1u);
    tickEffect(1);
    ASSERT_EQ(b.units().size(), 9u);
    for (size_t i = 1; i < 9; ++i) {
        EXPECT_EQ(b.units()[i]->unitType, 9);
        EXPECT_EQ(b.units()[i]->side, -4);
        EXPECT_EQ(UnitBattle::bodyOf(b.units()[i])->GetPosition().x.raw(), effect().burstX);
    }
    EXPECT_EQ(effect().anchor, nullptr);
    EXPECT_EQ(effect().armed, 0);
}

// The unit pointer is saved as an index: the callback turns it into a number and Lookup turns the
// number back. Here both use the fixed index 5, and the read context carries the unit that must
// come out.
TEST_F(ItemEffectTest, StateRecordRoundTripsWithTheUnitAsAnIndex)
{
    b.match.unitSystem().startItem(b.match, 9, 3, -1, 0xA0000);
    tickEffect(2);
    uint8_t buffer[64];
    b2StateStream out(buffer, sizeof(buffer));
    effect().writeState(
        out, [](void*, const kv::GameObject*) { return 5; }, nullptr);
    ASSERT_FALSE(out.HasFailed());
    EXPECT_EQ(out.GetPosition(), 38);
    kv::GameObject* restoredUnit = effect().unit;
    kv::ItemEffect copy(b.layer.spawner());
    b2StateStream in(static_cast<const uint8_t*>(buffer), out.GetPosition());
    struct Lookup {
        static kv::GameObject* at(void* context, int32_t index)
        {
            return index == 5 ? static_cast<kv::GameObject*>(context) : nullptr;
        }
    };
    copy.readState(in, &Lookup::at, restoredUnit);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(copy.kind, 9);
    EXPECT_EQ(copy.phase, 1);
    EXPECT_EQ(copy.item, 9);
    EXPECT_EQ(copy.level, 3);
    EXPECT_EQ(copy.unit, restoredUnit);
    // The anchor does not come back with the record: it is null after the read.
    EXPECT_EQ(copy.anchor, nullptr);
    // Truncated: the sticky failure.
    b2StateStream cut(static_cast<const uint8_t*>(buffer), 20);
    copy.readState(cut, &Lookup::at, restoredUnit);
    EXPECT_TRUE(cut.HasFailed());
}

// The items run one after another in the same battle, so the unit counts build on what earlier
// items left behind.
TEST_F(ItemEffectTest, QuakeRainWorldFlagAndBoxItemsRunTheirCourse)
{
    // Quake: a side-0 unit on the ground is pushed forward by 1.0 and up by
    // 10.0 less 0.8 of its vertical speed.
    kv::GameObject* standing = b.spawn(0, 50, 0.0f, 0.5f);
    b.step(30);
    b2Body* body = UnitBattle::bodyOf(standing);
    const b2Vec2 before = body->GetLinearVelocity();
    b.match.unitSystem().startItem(b.match, 3, 0, -1, 0xA0000);
    tickEffect(1);
    // 52428 is about 0.8 in 16.16. At a vertical speed of -1.0 (-65536), up is 655360 + 52428 =
    // 707788, about 10.8, which leaves the unit rising at about 9.8.
    const int32_t up = 10 * 65536 - static_cast<int32_t>((int64_t{before.y.raw()} * 52428) >> 16);
    EXPECT_NEAR(body->GetLinearVelocity().x.raw() - before.x.raw(), 65536, 4);
    EXPECT_NEAR(body->GetLinearVelocity().y.raw() - before.y.raw(), up, 16);
    EXPECT_EQ(effect().kind, 3);
    tickEffect(1);
    EXPECT_EQ(effect().kind, 0);
    // EffectValue 1 makes the quake last two ticks, with the sound on both.
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::SFX, 50).size(), 2u);

    // Rain: a unit on the first tick and every 30 after, until the count passes 40.
    const size_t units = b.units().size();
    b.match.unitSystem().startItem(b.match, 4, 0, -1, 0xA0000);
    // The 41 ticks include the first and the thirty-first, so two units spawn; a third would need
    // a sixty-first.
    tickEffect(41);
    EXPECT_EQ(effect().kind, 0);
    ASSERT_EQ(b.units().size(), units + 2);
    for (size_t i = units; i < b.units().size(); ++i) {
        EXPECT_TRUE(b.units()[i]->unitType == 47 || b.units()[i]->unitType == 48);
    }

    // Item 5 holds its world flag for EffectValue + 1 ticks.
    b.match.unitSystem().startItem(b.match, 5, 0, -1, 0xA0000);
    EXPECT_NE(b.world().flags() & kv::ItemEffect::WORLD_FLAG_ITEM5, 0u);
    // With EffectValue 2 the flag is set by startItem, survives two ticks and is cleared by the
    // third.
    tickEffect(2);
    EXPECT_NE(b.world().flags() & kv::ItemEffect::WORLD_FLAG_ITEM5, 0u);
    tickEffect(1);
    EXPECT_EQ(b.world().flags() & kv::ItemEffect::WORLD_FLAG_ITEM5, 0u);
    EXPECT_EQ(effect().kind, 0);

    // Box items spawn their box; item 8 gives unit 55 the card level of its display level.
    struct Box {
        int item;
        int unitType;
    };
    for (const Box box : {Box{7, 51}, Box{8, 55}}) {
        b.match.unitSystem().startItem(b.match, box.item, 127, -1, 0xA0000);
        EXPECT_EQ(b.units().back()->unitType, box.unitType);
        EXPECT_EQ(b.units().back()->side, -1);
    }
    // After the loop the last unit is the one from item 8, which was started with level 127.
    EXPECT_EQ(b.units().back()->level, 127);
}

} // namespace
