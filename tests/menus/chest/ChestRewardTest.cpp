// The chest reward's rules: how the counter climbs, what a tap does at each
// moment of the opening, the sounds of a chest type, and the entries made of
// a claimed reward over the played-in sample home.
#include <gtest/gtest.h>

#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicRewardBundle.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/shop/ShopFixture.h"

namespace {

using kv::StateMenuChestReward;
using Tap = StateMenuChestReward::Tap;

// The steps of a count-up: a tenth of what remains (at least 1).
std::vector<int32_t> steps(int32_t amount)
{
    std::vector<int32_t> out;
    for (int32_t remaining = amount; remaining > 0;) {
        const int32_t step = StateMenuChestReward::countStep(remaining);
        out.push_back(step);
        remaining -= step;
    }
    return out;
}

TEST(ChestRewardCount, StepsShrinkToOnes)
{
    const std::vector<int32_t> climb = steps(250);
    ASSERT_GE(climb.size(), 4u);
    EXPECT_EQ(climb[0], 25);
    EXPECT_EQ(climb[1], 22);
    EXPECT_EQ(climb[2], 20);
    EXPECT_EQ(climb.back(), 1);
    int32_t sum = 0;
    for (int32_t step : climb) {
        sum += step;
    }
    EXPECT_EQ(sum, 250);
    EXPECT_EQ(steps(1), std::vector<int32_t>{1});
    // The wait after a step grows to 0.2 s as the rest shrinks.
    EXPECT_FLOAT_EQ(StateMenuChestReward::countDelay(100), 0.0001f);
    EXPECT_FLOAT_EQ(StateMenuChestReward::countDelay(2), 0.2f);
    EXPECT_FLOAT_EQ(StateMenuChestReward::countDelay(0), 0.2f);
}

TEST(ChestRewardTaps, WhatATapDoes)
{
    const struct {
        int32_t phase;
        float t;
        int32_t index;
        int32_t count;
        bool opened;
        bool built;
        bool done;
        Tap tap;
    } cases[] = {
        {1, 0.0f, 0, 3, false, false, false, Tap::Nothing},   // rewards not there yet
        {2, 0.0f, 0, 3, false, false, false, Tap::Open},
        {3, 0.5f, 0, 3, true, false, false, Tap::SpeedUp},    // before the reveal
        {3, -0.2f, 0, 3, true, false, false, Tap::RewindAndSpeedUp},
        {3, 1.1f, 0, 3, true, false, false, Tap::SpeedUp},    // revealing
        {3, 1.79f, 2, 3, true, false, false, Tap::SpeedUp},
        {3, 1.8f, 0, 3, true, false, false, Tap::Nothing},    // counting
        {3, 2.1f, 0, 3, true, false, false, Tap::Nothing},
        {3, 2.2f, 0, 3, true, false, false, Tap::Next},
        {3, 2.2f, 2, 3, true, false, false, Tap::Summary},    // the last one
        {3, 2.0f, 2, 3, true, false, false, Tap::Nothing},
        {3, 2.2f, 2, 3, false, false, false, Tap::Nothing},
        {3, 2.2f, 3, 3, true, true, false, Tap::Nothing},     // summary still growing
        {3, 2.2f, 3, 3, true, true, true, Tap::Close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.phase) + " at " + std::to_string(c.t) + " of " + std::to_string(c.index));
        EXPECT_EQ(StateMenuChestReward::tapAction(c.phase, c.t, c.index, c.count, c.opened, c.built, c.done), c.tap);
    }
}

TEST(ChestRewardHaptics, EpicCardsAndScrollsTapOncePerCardAfterTheCooldown)
{
    using kv::StateMenuChestReward;
    struct Case {
        int32_t card, rarity;
        bool on;
        int32_t last;
        float cooldown;
        bool due;
    };
    const Case cases[] = {
        {12, 2, true, -1, 0.0f, true},    // epic
        {12, 3, true, -1, 0.0f, true},    // legendary
        {12, 1, true, -1, 0.0f, false},   // rare: below the threshold
        {12, 2, false, -1, 0.0f, false},  // haptics off
        {12, 2, true, 12, 0.0f, false},   // the same card again
        {13, 2, true, 12, 0.5f, false},   // cooling down
        {13, 2, true, 12, -0.01f, true},
        {StateMenuChestReward::StoryScrollHaptic, 0, true, -1, 0.0f, true},
        {StateMenuChestReward::StoryScrollHaptic, 0, true, StateMenuChestReward::StoryScrollHaptic, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateMenuChestReward::hapticDue(c.card, c.rarity, c.on, c.last, c.cooldown), c.due)
            << c.card << " " << c.rarity << " " << c.on << " " << c.last << " " << c.cooldown;
}

TEST(ChestRewardSounds, ByChestType)
{
    const struct {
        int32_t type;
        int32_t waiting;
        int32_t open;
        int32_t reveal;
        int32_t first;
    } cases[] = {{1, 12, 11, 14, -1}, {2, 6, 5, 8, -1}, {4, 18, 17, 20, 16}, {6, 23, 22, 25, 21},
                 {0, 28, 27, 30, 10}, {3, 28, 27, 30, 26}, {9, 28, 27, 30, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const StateMenuChestReward::Sounds sounds = StateMenuChestReward::soundsOf(c.type);
        EXPECT_EQ(sounds.waiting, c.waiting);
        EXPECT_EQ(sounds.open, c.open);
        EXPECT_EQ(sounds.reveal, c.reveal);
        EXPECT_EQ(StateMenuChestReward::firstSoundOf(c.type), c.first);
    }
}

class ChestRewardEntries : public shoptest::ShopMenus {};

// Cards first (counted from the player's copies), then gold and gems counted
// up to what the avatar holds now; no story scroll without an index.
TEST_F(ChestRewardEntries, ClaimedRewardsBecomeEntries)
{
    LogicSpell* owned = clientHome()->getSpellDeck()->getSpell(0);
    owned->setCount(7);
    LogicRewardBundle bundle;
    auto* cards = new LogicRewardBundle::SpellList();
    auto* card = new LogicSpell();
    ASSERT_TRUE(card->setDataId(owned->getDataId()));
    card->setCount(5);
    cards->push_back(card);
    bundle.setSpells(cards, false);
    bundle.setGold(120);
    bundle.setDiamonds(3);
    clientHome()->getAvatar()->setCommodityCount(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, 1000);
    clientHome()->getAvatar()->setDiamonds(50);
    StateMenuChestReward::setRewards(&bundle);
    ASSERT_EQ(kv::g_chestRewardEntries.size(), 3u);
    const kv::RewardEntry& first = kv::g_chestRewardEntries[0];
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.id, owned->getDataId());
    EXPECT_EQ(first.owned, 7);
    EXPECT_EQ(first.ownedAfter, 12);
    EXPECT_EQ(first.remaining, 5);
    const kv::RewardEntry& gold = kv::g_chestRewardEntries[1];
    EXPECT_EQ(gold.kind, 0);
    EXPECT_EQ(gold.id, 0);
    EXPECT_EQ(gold.owned, 880);
    EXPECT_EQ(gold.ownedAfter, 1000);
    EXPECT_EQ(kv::g_chestRewardEntries[2].id, 1);
    EXPECT_EQ(kv::g_chestRewardEntries[2].owned, 47);
    StateMenuChestReward::setRewards(nullptr);
    EXPECT_TRUE(kv::g_chestRewardEntries.empty());
}

}  // namespace
