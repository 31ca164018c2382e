// The chest reward's rules: how the counter climbs, what a tap does at each
// moment of the opening, the sounds of a chest type, and the entries made of
// a claimed reward over the played-in sample home.
#include <gtest/gtest.h>

#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicRewardBundle.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/chest/StateMenuChestReward.h"
#include "engine/gfx/GfxState.h"
#include "menus/shop/ShopFixture.h"
#include "online/social/ClanStream.h"
#include "screens/UICard.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "menus/progress/SampleRules.h"
#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/text/String.h"
#include "screens/main/MainNodes.h"
#include "battle/common/BattleStats.h"
#include <algorithm>

#include <cstdio>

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

namespace {

// The sequence's kept sounds: the waiting sound plays from the moment the
// rewards are in until the opening tap (or a close before it); a card's
// information sound carries its rarity.
class ChestRewardSequence : public shoptest::ShopMenus {
protected:
    void registerMenus() override
    {
        chest = new StateMenuChestReward();
        f::StateMachine::registerState(StateMenuChestReward::Id, chest);
    }
    void TearDown() override
    {
        StateMenuChestReward::setRewards(nullptr);
        kv::BattleConfig::resetDefaults();
        ShopMenus::TearDown();
    }
    // A chest of type 0 with five of the first deck card (and `extraCards`
    // more, one of each deck slot in turn), shown and waiting.
    int32_t openWaiting(int32_t extraCards = 0, int32_t gold = 0, int32_t scroll = -1)
    {
        LogicSpell* owned = clientHome()->getSpellDeck()->getSpell(0);
        LogicRewardBundle bundle;
        auto* cards = new LogicRewardBundle::SpellList();
        for (int32_t i = 0; i <= extraCards; ++i) {
            const LogicSpell* from = clientHome()->getSpellDeck()->getSpell(i % 8);
            auto* card = new LogicSpell();
            EXPECT_TRUE(card->setDataId((from != nullptr ? from : owned)->getDataId()));
            card->setCount(5 + i);
            cards->push_back(card);
        }
        bundle.setSpells(cards, false);
        bundle.setGold(gold);
        bundle.setScroll(scroll);
        StateMenuChestReward::prepare(0, 0, 0);
        StateMenuChestReward::setRewards(&bundle);
        open(StateMenuChestReward::Id);
        EXPECT_TRUE(framesUntil([this] { return chest->phase() == 2; }));
        return owned->getDataId();
    }
    StateMenuChestReward* chest = nullptr;
};

TEST_F(ChestRewardSequence, TheWaitingSoundStopsAtTheOpeningTapOrTheClose)
{
    const int32_t unit = openWaiting();
    EXPECT_EQ(services.count("sound 28 p 1.00"), 1);
    EXPECT_TRUE(chest->waitingSoundPlaying());
    chest->touchDown(1, 660, 60, 1.0f);
    chest->touchUp(1, 660, 60);
    EXPECT_EQ(chest->phase(), 3);
    EXPECT_EQ(services.count("stop sound 28"), 1);
    EXPECT_FALSE(chest->waitingSoundPlaying());
    char infoSound[32];
    std::snprintf(infoSound, sizeof infoSound, "sound 169 p %.2f",
                  static_cast<double>(static_cast<float>(kv::UICard::unitRarity(unit)) * 0.1f + 0.05f));
    EXPECT_TRUE(framesUntil([&] { return services.called(infoSound); }, 600)) << infoSound;

    // Closed before the opening tap, the wait ends with it.
    f::StateMachine::popUntil(0, 0);
    openWaiting();
    ASSERT_TRUE(chest->waitingSoundPlaying());
    services.calls.clear();
    f::StateMachine::popUntil(0, 0);
    EXPECT_FALSE(chest->waitingSoundPlaying());
    EXPECT_EQ(services.count("stop sound 28"), 1);
}

}  // namespace

namespace {

// The summary counts what the chest gave ("x N" per card), never the
// collection's progress; a list wider than the screen still pops in whole.
TEST_F(ChestRewardSequence, TheSummaryCountsEachRewardAndTakesAListLongerThanTheScreen)
{
    openWaiting(13, 1234, 0);
    const size_t count = kv::g_chestRewardEntries.size();
    ASSERT_EQ(count, 16u);
    chest->buildSummary();
    ASSERT_EQ(chest->summarySlots().size(), count);
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(kv::mainnodes::textOf(chest->summarySlots()[i]->findChild("PROGRESS_TXT", true)),
                  "x " + std::to_string(5 + i))
            << i;
    }
    EXPECT_EQ(kv::mainnodes::textOf(chest->summarySlots()[14]->findChild("PROGRESS_TXT", true)), "x " + kv::groupedNumberText(1234));
    for (int32_t frame = 0; frame < 600 && !chest->summaryDone(); ++frame) {
        chest->updateSummary(1.0f / 60.0f);
    }
    EXPECT_TRUE(chest->summaryDone());
    for (const f::UINode* slot : chest->summarySlots()) {
        EXPECT_EQ(slot->flags & f::UINode::Hidden, 0u);
    }
}

// Closing asks the hub and the clan timeline's card requests to show the
// new counts.
TEST_F(ChestRewardSequence, TheCloseRefreshesTheHubAndTheCardRequests)
{
    openWaiting();
    kv::socialRefreshFlags() = 0;
    kv::hubflags::clear(0x1000000u);
    chest->onBack();
    EXPECT_NE(kv::socialRefreshFlags() & 0x8, 0);
    EXPECT_NE(kv::hubflags::refresh() & 0x1000000u, 0u);
    EXPECT_TRUE(closedAfterFrames(StateMenuChestReward::Id));
    kv::socialRefreshFlags() = 0;
}

// The summary's cards stand 1.2 template widths apart from 0.6 on (room for
// names wider than a card drawn at 0.8) and rest at 0.8 widths once grown,
// pressed and let go (the frames' scale easing runs as a drawn frame runs
// it), so neighbours never overlap.
TEST_F(ChestRewardSequence, SummaryCardsRestSideBySideWithoutOverlap)
{
    openWaiting(2, 250, 0);
    ASSERT_EQ(kv::g_chestRewardEntries.size(), 5u) << "three cards, gold and a story scroll";
    chest->buildSummary();
    const std::vector<f::UINode*>& slots = chest->summarySlots();
    ASSERT_EQ(slots.size(), 5u);
    const float width = slots[0]->w;  // the full-card template's
    auto settle = [&](int32_t count) {
        for (int32_t frame = 0; frame < count; ++frame) {
            chest->updateSummary(1.0f / 60.0f);
            for (f::UINode* slot : slots) {
                if ((slot->flags & f::UINode::AnimatedScale) != 0) {
                    slot->update(1.0f / 60.0f);
                }
            }
        }
    };
    settle(600);
    ASSERT_TRUE(chest->summaryDone());
    for (f::UINode* slot : slots) {
        slot->touchDown(0, 0, 0, 1.0f);
        settle(10);
        slot->touchCancel(0, 0, 0);
    }
    settle(600);
    EXPECT_FLOAT_EQ(slots[0]->x, 0.6f * width);
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        const float shown = slots[i]->w * slots[i]->scale * slots[i]->scaleFactor;
        EXPECT_NEAR(shown, 0.8f * width, 0.01f);
        if (i > 0) {
            EXPECT_FLOAT_EQ(slots[i]->x - slots[i - 1]->x, 1.2f * width);
        }
    }
    // The row stands from its node's left edge, the node centred under the
    // summary: the row's middle is the screen's.
    const f::UINode* row = slots[0]->getParent();
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->x, 0.0f);
    EXPECT_FLOAT_EQ(row->w, 1.2f * width * static_cast<float>(slots.size()));
    EXPECT_FLOAT_EQ(row->anchorX, 0.5f);
}

// With the card information registered, so that a summary tap shows which
// card it opened.
class ChestSummaryTaps : public ChestRewardSequence {
protected:
    void registerMenus() override
    {
        ChestRewardSequence::registerMenus();
        f::StateMachine::registerState(kv::StateMenuCardInfo::Id, new kv::StateMenuCardInfo());
    }
    // A tap at a UI point, through the state as the platform delivers it.
    void tapAt(float x, float y)
    {
        const float scale = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
        const auto px = static_cast<int32_t>(x / scale + 0.5f);
        const auto py = static_cast<int32_t>(y / scale + 0.5f);
        chest->touchDown(1, px, py, 1.0f);
        chest->touchUp(1, px, py);
    }
};

// Each summary card is drawn at 0.8 of the template beside its neighbours;
// a tap anywhere on what is drawn, its edges included, opens that card, and
// a tap on the gold or the story scroll opens nothing and leaves the summary.
TEST_F(ChestSummaryTaps, ATapOnEachSummaryCardOpensThatCard)
{
    openWaiting(2, 250, 0);
    ASSERT_EQ(kv::g_chestRewardEntries.size(), 5u) << "three cards, gold and a story scroll";
    // Tapped through the opening and every reward to the summary.
    for (int32_t tap = 0; tap < 200 && !chest->summaryDone(); ++tap) {
        chest->touchDown(1, 2, 2, 1.0f);
        chest->touchUp(1, 2, 2);
        frames(20);
    }
    ASSERT_TRUE(chest->summaryDone());
    frames(60);  // the last card's scale settles
    const std::vector<f::UINode*>& slots = chest->summarySlots();
    ASSERT_EQ(slots.size(), 5u);
    const float shownWidth = slots[0]->w * slots[0]->scaleFactor;
    const float shownHeight = slots[0]->h * slots[0]->scaleFactor;
    // Across the drawn card, from just inside its left edge to just inside
    // its right edge (where the undrawn margin of the neighbour lies).
    const float across[] = {-0.45f, -0.3f, 0.0f, 0.3f, 0.45f};
    for (size_t i = 0; i < slots.size(); ++i) {
        const f::Vector3 centre = slots[i]->getWorldPosition();
        const bool card = kv::g_chestRewardEntries[i].kind == 1;
        for (const float at : across) {
            SCOPED_TRACE(testing::Message() << "reward " << i << " at " << at);
            ASSERT_EQ(f::StateMachine::topStateId(), StateMenuChestReward::Id);
            tapAt(centre.x + at * shownWidth, centre.y + 0.3f * shownHeight);
            frames(2);
            if (!card) {
                EXPECT_EQ(f::StateMachine::topStateId(), StateMenuChestReward::Id);
                continue;
            }
            ASSERT_EQ(f::StateMachine::topStateId(), kv::StateMenuCardInfo::Id);
            EXPECT_EQ(kv::StateMenuCardInfo::instance()->shownCard(), kv::g_chestRewardEntries[i].id);
            f::StateMachine::pop();
            frames(2);
        }
    }
}

TEST_F(ChestRewardSequence, AStoryScrollFramesWithItsOwnRarity)
{
    ASSERT_GT(LogicStaticTables::getScrollCount(), 0);
    bool rareSeen = false;
    for (int32_t i = 0; i < LogicStaticTables::getScrollCount(); ++i) {
        const int32_t rarity = StateMenuChestReward::storyScrollRarity(i);
        EXPECT_EQ(rarity, std::clamp(LogicStaticTables::getScroll(i)->m_rarity, 0, 3));
        rareSeen = rareSeen || rarity > 0;
    }
    EXPECT_TRUE(rareSeen) << "every story scroll is common: the test shows nothing";
    EXPECT_EQ(StateMenuChestReward::storyScrollRarity(-1), 0);
    EXPECT_EQ(StateMenuChestReward::storyScrollRarity(LogicStaticTables::getScrollCount()), 0);
}

}  // namespace

namespace {

// A card still short of its next level wears its own rarity's shield, not
// the layout's: one chest per rarity (the sample rules give the rarities).
TEST_F(ChestRewardSequence, TheLevelShieldWearsTheCardsRarity)
{
    ASSERT_TRUE(menutest::loadSampleRules());
    std::vector<int32_t> rarities;
    int32_t shielded = 0;
    for (int32_t unit = 0; unit < kv::BattleConfig::UNIT_COUNT && rarities.size() < 4; ++unit) {
        LogicSpell probe;
        if (!probe.setDataId(unit)) {
            continue;
        }
        const int32_t rarity = kv::UICard::unitRarity(unit);
        if (std::find(rarities.begin(), rarities.end(), rarity) != rarities.end()) {
            continue;
        }
        rarities.push_back(rarity);
        SCOPED_TRACE(rarity);
        LogicRewardBundle bundle;
        auto* cards = new LogicRewardBundle::SpellList();
        auto* card = new LogicSpell();
        ASSERT_TRUE(card->setDataId(unit));
        card->setCount(1);
        cards->push_back(card);
        bundle.setSpells(cards, false);
        StateMenuChestReward::prepare(0, 0, 0);
        StateMenuChestReward::setRewards(&bundle);
        open(StateMenuChestReward::Id);
        ASSERT_TRUE(framesUntil([this] { return chest->phase() == 2; }));
        services.calls.clear();
        chest->touchDown(1, 660, 60, 1.0f);
        chest->touchUp(1, 660, 60);
        ASSERT_TRUE(framesUntil([&] {
            return std::any_of(services.calls.begin(), services.calls.end(),
                               [](const std::string& c) { return c.rfind("sound 169", 0) == 0; });
        }));
        const f::UINode* info = chest->root()->findChild("INFO", true);
        ASSERT_NE(info, nullptr);
        const auto* shield = dynamic_cast<const f::UINodeItemSprite*>(info->findChild("LEVEL_SHIELD", true));
        ASSERT_NE(shield, nullptr);
        if (shown(shield)) {
            ++shielded;
            EXPECT_EQ(shield->frame, kv::UICard::rarityBadgeFrame(rarity));
        }
        f::StateMachine::popUntil(0, 0);
        frames(2);
    }
    EXPECT_GE(shielded, 2) << "fewer than two rarities shielded: the test shows nothing";
}

}  // namespace
