/*
 * Feeds hand-made battle events straight into the world's listener and checks what arrives at a
 * recording sink: numbers, effects, sounds, haptics and toasts. The fixture registers the sink,
 * switches haptics on and clears the repeated-hit memory both before and after a test, because
 * these settings live outside the fixture and would carry over to the next one. The listener's
 * answers also depend on the sink's own fields, so tests set logic and own before sending an
 * event. The last test needs no fixture, since it compares a plain result calculation with a
 * table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/components/types/CompVisual.h"
#include "battle/objects/GameObject.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/BattleWorldSinks.h"
#include "visual/world/RecordingWorldSinks.h"
#include "visual/world/VisualListener.h"

namespace {

class VisualListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::setBattleWorldSinks(&sinks);
        kv::setBattleHapticsEnabled(true);
        kv::battleWorldListener().clearRepeatHits();
    }
    void TearDown() override
    {
        // The recorder is a member and dies with the fixture, so its registered pointer is
        // withdrawn here.
        kv::setBattleWorldSinks(nullptr);
        kv::setBattleHapticsEnabled(true);
        kv::battleWorldListener().clearRepeatHits();
    }
    kv::GameWorldListenerVisual& listener() { return kv::battleWorldListener(); }
    worldtest::RecordingWorldSinks sinks;
};

// A unit with a picture whose death effect is the given index.
struct ListenerUnit {
    // The object is declared before the picture and is therefore built first, which lets the
    // picture take its address.
    explicit ListenerUnit(int32_t deathEffect, int8_t unitType = 3) : visual(&object, true)
    {
        object.visual = &visual;
        object.unitType = unitType;
        object.transform.position[0] = 2.0f;
        // This scale is what the death effect is expected to take over: 2.0 for effect 7, but 3.0
        // for effect 54.
        object.transform.scale[0] = 2.0f;
        words()[kv::CompVisual::DEATH_EFFECT] = static_cast<uint32_t>(deathEffect);
    }
    // Unhooks the picture first, because members are destroyed in reverse order and the object
    // would otherwise outlive what it points to.
    ~ListenerUnit() { object.visual = nullptr; }
    uint32_t* words() { return static_cast<uint32_t*>(visual.getData()); }
    kv::GameObject object;
    kv::CompVisual visual;
};

TEST_F(VisualListenerTest, DamageNumbersAndRepeatedHits)
{
    listener().onDamageScored(0, 0, 3, 0x9FFF, 0, 0, 0);  // just under one point
    EXPECT_TRUE(sinks.numbers.empty());
    // Smallest amount that shows as one point: 0xA000 is 40960, one step above the ignored 0x9FFF.
    // The 65536 comes back as position 1.0, so positions carry 16 fractional bits.
    listener().onDamageScored(0, 0, 3, 0xA000, 0, 65536, 0);
    ASSERT_EQ(sinks.numbers.size(), 1u);
    EXPECT_EQ(sinks.numbers[0].amount, 1);
    EXPECT_EQ(sinks.numbers[0].side, 1);
    EXPECT_FLOAT_EQ(sinks.numbers[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(sinks.numbers[0].colour[0], 0.38431373f);  // the local side scored

    struct Case {
        int unitType;
        bool oneNumber;
    };
    // Two hits that differ only in the first argument. For types 4 and 56 the second hit passes
    // the first number's handle back as previous and so continues it; for 5 and 57 it starts a new
    // number. The sink is called twice either way, hence two records in each case.
    for (const Case& c : {Case{4, true}, Case{5, false}, Case{56, true}, Case{57, false}}) {
        sinks.numbers.clear();
        // Forgets the hits of the previous case, so that the first number here starts with
        // previous at -1.
        listener().clearRepeatHits();
        listener().onDamageScored(0, 1, c.unitType, 0x50000, 0, 0, 0);
        listener().onDamageScored(1, 1, c.unitType, 0x50000, 0, 0, 0);
        ASSERT_EQ(sinks.numbers.size(), 2u);
        EXPECT_EQ(sinks.numbers[0].previous, -1);
        EXPECT_EQ(sinks.numbers[1].previous >= 0, c.oneNumber) << c.unitType;
        EXPECT_FLOAT_EQ(sinks.numbers[1].colour[0], 0.9607843f);
    }
}

TEST_F(VisualListenerTest, DeathEffectsShowOnce)
{
    ListenerUnit unit(7);
    listener().onUnitDied(nullptr, &unit.object, nullptr);
    ASSERT_EQ(sinks.effects.size(), 1u);
    EXPECT_EQ(sinks.effects[0].index, 7);
    EXPECT_FLOAT_EQ(sinks.effects[0].scale, 2.0f);
    // Marked on the drawing's side: the word the snapshots carry stays.
    EXPECT_TRUE(unit.object.drawn.deathShown);
    EXPECT_EQ(unit.words()[kv::CompVisual::DEATH_EFFECT], 7u);
    // Removal follows death for the same unit, and the mark set by the first call keeps the effect
    // count at 1.
    listener().onUnitRemoved(nullptr, &unit.object);
    EXPECT_EQ(sinks.effects.size(), 1u);
    // Destroyed after its effect: no second effect, but the visible unit's
    // death sound is still asked for.
    sinks.unitSounds.clear();
    listener().onUnitDestroyed(nullptr, &unit.object);
    EXPECT_EQ(sinks.effects.size(), 1u);
    ASSERT_EQ(sinks.unitSounds.size(), 1u);
    EXPECT_EQ(sinks.unitSounds[0].first, kv::BattleWorldSinks::UNIT_DEATH);

    ListenerUnit big(54);
    // This unit was never reported dead, so its removal is what shows the effect.
    listener().onUnitRemoved(nullptr, &big.object);
    ASSERT_EQ(sinks.effects.size(), 2u);
    EXPECT_FLOAT_EQ(sinks.effects[1].scale, 3.0f);

    ListenerUnit hidden(9);
    // With this flag bit set neither dying nor removal adds an effect, so the count stays at the 2
    // reached above.
    hidden.object.flags |= 0x40000u;
    listener().onUnitDied(nullptr, &hidden.object, nullptr);
    listener().onUnitRemoved(nullptr, &hidden.object);
    EXPECT_EQ(sinks.effects.size(), 2u);
}

TEST_F(VisualListenerTest, CollisionImpulseChoosesTheHitSound)
{
    struct Case {
        int32_t impulse;
        kv::BattleWorldSinks::UnitSound sound;
    };
    ListenerUnit unit(1, 12);
    // The limit is inclusive: 0xA0000 (655360, or 10.0 with 16 fractional bits) already gives the
    // heavy sound, and one step less gives the light one.
    for (const Case& c : {Case{0x9FFFF, kv::BattleWorldSinks::LIGHT_HIT}, Case{0xA0000, kv::BattleWorldSinks::UNIT_HEAVY_HIT},
                          Case{0, kv::BattleWorldSinks::LIGHT_HIT}}) {
        sinks.unitSounds.clear();
        listener().onCollisionSound(&unit.object, nullptr, c.impulse, 0);
        ASSERT_EQ(sinks.unitSounds.size(), 1u);
        EXPECT_EQ(sinks.unitSounds[0].first, c.sound) << c.impulse;
    }
}

TEST_F(VisualListenerTest, HapticsOffChangesNothingElse)
{
    const float at[3] = {1.0f, 2.0f, 0.0f};
    std::vector<int32_t> soundsOn;
    size_t effectsOn = 0;
    for (const bool haptics : {true, false}) {
        // Assigning over the member empties the record but keeps its address, so the pointer
        // registered in SetUp still refers to it.
        sinks = worldtest::RecordingWorldSinks();
        kv::setBattleHapticsEnabled(haptics);
        listener().onTowerDestroyed(0, nullptr, 0, 1, 0);
        listener().onImpact(0, 6, nullptr, at, nullptr);
        listener().showMessageEx(1, "late", -1, 0xFFFFFFFFu);
        listener().onDamageScored(0, 0, 3, 0x50000, 0, 0, 0);
        // The first pass, with haptics on, stores the sounds and the effect count as the reference
        // that the second pass has to match.
        if (haptics) {
            EXPECT_EQ(sinks.haptics, (std::vector<int32_t>{4, 4, 6, 5}));
            soundsOn = sinks.sounds;
            effectsOn = sinks.effects.size();
        } else {
            EXPECT_TRUE(sinks.haptics.empty());
            EXPECT_EQ(sinks.sounds, soundsOn);
            EXPECT_EQ(sinks.effects.size(), effectsOn);
            EXPECT_EQ(sinks.toasts.size(), 1u);
        }
    }
    EXPECT_EQ(effectsOn, 2u);  // 19 and 38 + slot
}

TEST_F(VisualListenerTest, MessagesNeedTheBattleLogicAndTheirPlayer)
{
    sinks.logic = false;
    listener().showMessage(0, "Out of Sync", -1);
    EXPECT_TRUE(sinks.toasts.empty());
    sinks.logic = true;
    sinks.own = 1;
    // Addressed to player 2 while the local player is 1, so it is dropped. The message to player 1
    // below gets through, and so does the one to -1, which is not tied to a player.
    listener().showMessageEx(0, "not yours", 2, 0xFFFFFFFFu);
    EXPECT_TRUE(sinks.toasts.empty());
    listener().showMessageEx(4, "item", 1, 0xFF0000FFu);
    ASSERT_EQ(sinks.toasts.size(), 1u);
    EXPECT_EQ(sinks.toasts[0].style, 3);
    EXPECT_FLOAT_EQ(sinks.toasts[0].colour[0], 1.0f);
    EXPECT_FLOAT_EQ(sinks.toasts[0].colour[1], 0.0f);
    listener().showMessageEx(3, "SUDDEN DEATH", -1, 0);
    EXPECT_EQ(sinks.toasts.size(), 4u);  // the line and both HUD panels
    listener().showMessageEx(9, "unknown kind", -1, 0);
    EXPECT_EQ(sinks.toasts.size(), 4u);
}

TEST_F(VisualListenerTest, PickupsToastForTheOwnSideOnly)
{
    sinks.own = 2;  // side 0
    struct Case {
        int side;
        int item;
        int32_t icon;  // 0: nothing shown
    };
    // Items 7, 10 and 11 have an icon when side 0 picks them up. The same item 7 taken by side 1
    // shows nothing, and neither do items 8 and -3.
    for (const Case& c : {Case{0, 7, 183}, Case{0, 10, 208}, Case{0, 11, 211}, Case{1, 7, 0}, Case{0, 8, 0},
                          Case{0, -3, 0}}) {
        sinks.toasts.clear();
        sinks.haptics.clear();
        listener().onUnitKilled(c.side, c.item, 0, 0);
        ASSERT_EQ(sinks.toasts.size(), c.icon != 0 ? 1u : 0u) << c.item;
        if (c.icon != 0) {
            EXPECT_EQ(sinks.toasts[0].icon, c.icon);
            EXPECT_EQ(sinks.toasts[0].style, 2);
            EXPECT_FALSE(sinks.toasts[0].text.empty());
            EXPECT_EQ(sinks.haptics, std::vector<int32_t>{1});
        }
    }
    // Item 7 on the own side did toast above; without the battle logic the same call stays silent.
    sinks.logic = false;
    sinks.toasts.clear();
    listener().onUnitKilled(0, 7, 0, 0);
    EXPECT_TRUE(sinks.toasts.empty());
}

TEST_F(VisualListenerTest, ValuesOutsideTheTablesReadNothingPastThem)
{
    const float at[3] = {0.0f, 0.0f, 0.0f};
    // Values just outside and far outside small tables, on both sides of zero. Most calls return
    // nothing to compare, so the test mainly requires that they come back; only emoji bubbles and
    // stage changes are checked to be absent.
    for (const int32_t bad : {-1000000, -1, 4, 99, 255, 1000000}) {
        listener().onDamageScored(0, bad, bad, 0x7FFFFFFF, bad, bad, bad);
        listener().onLeaderHit(0, bad);
        listener().onTowerDestroyed(0, nullptr, bad, bad, bad);
        listener().onImpact(0, bad, nullptr, at, nullptr);
        listener().onBattleEvent(0, 3, bad, bad);
        listener().onBattleEvent(0, bad, bad, bad);
        listener().onUnitKilled(bad, bad, 0, 0);
        listener().onUnitLaunched(0, bad, bad);
        listener().onSpawnEffect(bad, nullptr, at, 0.0f, 0.0f);
        listener().showMessageEx(bad, nullptr, -1, 0);
        kv::showBattleEmoji(bad, bad);
        kv::showBattleEmojiText(bad, nullptr, 1.0f);
    }
    EXPECT_TRUE(sinks.bubbles.empty());
    EXPECT_TRUE(sinks.stages.empty());
}

TEST(LocalBattleResult, TrophiesChestsAndTheOpponentsChange)
{
    struct Case {
        int32_t profile;
        int32_t own;
        int32_t other;
        int32_t gained;
        bool opponentSet;
        int32_t opponent;
        int32_t extra;
        int32_t chest;
    };
    // Second row traced: 2 to 1 ahead gains 26, so 500 becomes 526, the opponent loses 17, the
    // extra reward is 5 and the chest kind 0. The level 1 to 1 row is rewarded as well. Both rows
    // that are behind gain 0 with chest 255, while the opponent still goes up. Profile 7 gets
    // nothing even at 2 to 0, and its opponent change stays unset.
    const Case cases[] = {
        {20, 0, 1, 0, true, 17, 0, 255},   {20, 2, 1, 26, true, -17, 5, 0}, {30, 1, 1, 23, true, -20, 5, 3},
        {110, 3, 0, 38, true, -17, 7, 3}, {100, 0, 2, 0, true, 10, 0, 255}, {7, 2, 0, 0, false, 0, 0, 255},
    };
    for (const Case& c : cases) {
        const kv::BattleWorldSinks::BattleResult r = kv::buildLocalBattleResult(c.profile, c.own, c.other, 500);
        EXPECT_EQ(r.trophiesGained, c.gained) << c.profile;
        EXPECT_EQ(r.newTrophies, 500 + c.gained);
        EXPECT_EQ(r.opponentChangeSet, c.opponentSet);
        EXPECT_EQ(r.opponentChange, c.opponent) << c.profile;
        EXPECT_EQ(r.extraReward, c.extra);
        EXPECT_EQ(r.chestKind, c.chest) << c.profile;
    }
}

}  // namespace
