#include "battle/ai/AiPlayer.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ChallengeTutorialBattle0.h"
#include "battle/modes/ChallengeTutorialBattle1.h"
#include "battle/modes/ChallengeTutorialBattle2.h"
#include "battle/modes/TutorialPointer.h"
#include "battle/objects/GameObject.h"
#include "physics/common/b2StateStream.h"
#include "support/ModeBattle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TutorialBattle = battletest::ModeBattle;

std::vector<std::string> analyticsNames(const battletest::RecordingModeAnalytics& analytics, bool ends)
{
    std::vector<std::string> names;
    for (const auto& e : analytics.entries) {
        if (e.end == ends) {
            names.push_back(e.name);
        }
    }
    return names;
}

// Once its launches are used the pointer hides, and comes back 8 s after
// the player stopped aiming.
TEST(TutorialPointer, ReturnsEightSecondsAfterAiming)
{
    kv::Match match;
    battletest::RecordingModeScreen screen;
    kv::TutorialPointer pointer;
    // A new pointer already points at any card with launches to spare: unchanged.
    pointer.set(screen, 2, -1, -1);
    EXPECT_EQ(pointer.maxLaunches(), 3);
    EXPECT_EQ(screen.count("tapHints"), 0);
    pointer.set(screen, 2, -1, 10);
    EXPECT_EQ(pointer.maxLaunches(), 2);
    EXPECT_EQ(screen.first("tapHints")->a, 1);
    pointer.onLaunched();
    pointer.onLaunched();
    screen.aiming = true;
    for (int i = 0; i < 600; ++i) {
        pointer.update(match, screen, 0, 1.0f / 60.0f);
    }
    EXPECT_EQ(pointer.launches(), 2);
    screen.aiming = false;
    for (int i = 0; i < 470; ++i) {
        pointer.update(match, screen, 0, 1.0f / 60.0f);
    }
    EXPECT_EQ(pointer.launches(), 2);
    for (int i = 0; i < 20; ++i) {
        pointer.update(match, screen, 0, 1.0f / 60.0f);
    }
    EXPECT_EQ(pointer.launches(), 1);
    // Shown again: the hand goes to card slot 0, then to the sling once a card is picked.
    screen.entries.clear();
    for (int i = 0; i < 13; ++i) {
        pointer.update(match, screen, 0, 1.0f / 60.0f);
    }
    ASSERT_NE(screen.first("tip"), nullptr);
    EXPECT_EQ(screen.first("tip")->a, kv::ModeScreen::TIP_CARD_SLOT);
    screen.selected = 7;
    screen.entries.clear();
    for (int i = 0; i < 13; ++i) {
        pointer.update(match, screen, 1, 1.0f / 60.0f);
    }
    ASSERT_NE(screen.first("tip"), nullptr);
    EXPECT_EQ(screen.first("tip")->a, kv::ModeScreen::TIP_SLING);
    EXPECT_EQ(screen.first("tip")->b, 6);
    // The same goal again keeps the count; a new one starts over.
    pointer.set(screen, 2, -1, 10);
    EXPECT_EQ(pointer.launches(), 1);
    pointer.set(screen, 1, 19, -1);
    EXPECT_EQ(pointer.launches(), 0);
    EXPECT_EQ(screen.entries.back().what, "tapHints");
    EXPECT_EQ(screen.entries.back().a, 0);
}

// Profile 100: phases 0, 1 and 2 in turn with their analytics names; the
// opponent plays nothing of its own, only the script's answer.
TEST_F(TutorialBattle, FirstTutorialPhasesDigest)
{
    match.aiProfile = 100;
    ASSERT_EQ(prepare(2, 51), kv::Match::PREPARE_OK);
    ASSERT_EQ(match.challenge->getMode(), 3);
    EXPECT_EQ(match.manaPerTick, 2 * kv::BattleConfig::getManaAddPerTick());
    EXPECT_EQ(match.players[0].deck.count, 1);
    EXPECT_EQ(match.players[0].deck.hand[0], 23);
    EXPECT_EQ(match.meterProgress, kv::Match::METER_OFF);
    const auto* tutorial = static_cast<const kv::ChallengeTutorialBattle0*>(match.challenge);
    analytics.clock = 1000;
    playTo(1500);
    EXPECT_EQ(match.units->countSide(1), 0); // nothing of its own
    ASSERT_NE(screen.first("bubble"), nullptr);
    EXPECT_EQ(screen.first("bubble")->tick, 130);
    EXPECT_EQ(screen.first("intro")->tick, 300);
    // The opponent answers with unit 6 once its team is hurt.
    match.teams[1].health = match.teams[1].maxHealth - 8192001;
    playTo(1600);
    EXPECT_NE(tutorial->flags() & kv::ChallengeTutorialBattle0::ANSWERED_WITH_6, 0u);
    EXPECT_EQ(screen.count("emoji"), 1);
    // Its unit 6 lands within 100 ticks (it may die again before they end).
    bool answered = false;
    for (int32_t t = 1601; t <= 1700; ++t) {
        playTo(t);
        const kv::GameObject* six = match.units->findByUnitType(6);
        answered = answered || (six != nullptr && six->side == 1);
    }
    EXPECT_TRUE(answered);
    // A crown completes the first stage.
    analytics.clock = 43500;
    match.teams[0].score = 1;
    playTo(1701);
    EXPECT_EQ(tutorial->phase(), 1);
    EXPECT_EQ(match.launchSpeedScale, 55705);
    const uint64_t digest = play(2400);
    EXPECT_EQ(match.players[0].deck.cards[0].unit, 7);
    EXPECT_TRUE(match.challenge->keepsCardSelected());
    kv::GameObject killer;
    kv::GameObject two;
    two.unitType = 2;
    kv::GameObject ten;
    ten.unitType = 10;
    match.challenge->onUnitDied(match, &two, &killer);
    match.challenge->onUnitDied(match, &ten, nullptr);
    playTo(2401);
    EXPECT_EQ(tutorial->phase(), 1); // a death without a cause does not count
    match.challenge->onUnitDied(match, &ten, &killer);
    playTo(2402);
    EXPECT_EQ(tutorial->phase(), 2);
    EXPECT_FALSE(match.challenge->keepsCardSelected());
    EXPECT_EQ(analyticsNames(analytics, false),
              (std::vector<std::string>{"TUTORIAL_BATTLE_FIRST_CHALLENGE_0", "TUTORIAL_BATTLE_FIRST_CHALLENGE_1",
                                        "TUTORIAL_BATTLE_FIRST_CHALLENGE_2"}));
    EXPECT_EQ(analyticsNames(analytics, true),
              (std::vector<std::string>{"TUTORIAL_BATTLE_FIRST_CHALLENGE_0", "TUTORIAL_BATTLE_FIRST_CHALLENGE_1"}));
    EXPECT_EQ(analytics.entries[2].seconds, 42u);
    playTo(2700);
    EXPECT_EQ(match.players[0].deck.cards[1].unit, 19);
    // The last stage's end is reported once although the check repeats.
    match.teams[0].score = 3;
    playTo(2710);
    EXPECT_EQ(analyticsNames(analytics, true).size(), 3u);
    EXPECT_EQ(digest, 907252632145628405ull);
}

// Profile 105: the second phase starts once the meter is full; its meter
// then fills in steps and grants the item cycle.
TEST_F(TutorialBattle, SecondTutorialPhasesDigest)
{
    match.aiProfile = 105;
    ASSERT_EQ(prepare(2, 53), kv::Match::PREPARE_OK);
    ASSERT_EQ(match.challenge->getMode(), 4);
    EXPECT_EQ(match.players[0].deck.count, 2);
    EXPECT_EQ(match.meterItem, 2);
    const auto* tutorial = static_cast<const kv::ChallengeTutorialBattle1*>(match.challenge);
    playTo(1300);
    EXPECT_EQ(tutorial->phase(), 0);
    EXPECT_NE(match.units->findByUnitType(10), nullptr); // the script's first unit
    match.meterProgress = match.meterThreshold;
    playTo(1301);
    EXPECT_EQ(tutorial->phase(), 1);
    // Every unit on the field was killed; the dead leave the list within a second.
    playTo(1361);
    EXPECT_EQ(match.units->units().size(), 0u);
    const uint64_t digest = play(2400, true);
    EXPECT_EQ(match.players[0].deck.cards[0].unit, 1);
    EXPECT_EQ(match.players[0].deck.count, 1);
    EXPECT_EQ(analyticsNames(analytics, true),
              (std::vector<std::string>{"TUTORIAL_BATTLE_SECOND_CHALLENGE_0", "TUTORIAL_BATTLE_SECOND_CHALLENGE_1"}));
    EXPECT_EQ(digest, 5827201093505640924ull);
}

// The second phase's meter: three live units hold it at item cycle 0; with
// two it fills within five ticks and the first item is 0.
TEST(TutorialBattle1Meter, HeldByLiveUnitsThenFillsAtOnce)
{
    for (const int live : {3, 2}) {
        kv::Match match;
        match.units = new kv::MatchUnitList();
        match.units->create();
        std::vector<kv::GameObject> crowd(static_cast<size_t>(live));
        for (kv::GameObject& o : crowd) {
            match.units->units().push_back(&o);
        }
        match.state = kv::Match::RUNNING;
        kv::ChallengeTutorialBattle1 mode;
        mode.setup(match, 105);
        // Into the second phase, started at tick 0, through its own record.
        uint8_t bytes[256] = {};
        b2StateStream out(bytes, sizeof bytes);
        mode.writeState(out);
        bytes[3] = 1;
        b2StateStream in(static_cast<const uint8_t*>(bytes), out.GetPosition());
        mode.readState(in);
        ASSERT_FALSE(in.HasFailed());
        match.meterThreshold = 1000;
        match.meterProgress = 0;
        match.meterItem = 9;
        int filledAt = -1;
        for (int t = 701; t < 720; ++t) {
            match.tick = t;
            mode.update(match, 1.0f / 60.0f);
            if (filledAt < 0 && match.meterProgress >= 1000) {
                filledAt = t - 700;
            }
        }
        if (live == 3) {
            EXPECT_EQ(match.meterProgress, 0);
        } else {
            EXPECT_EQ(filledAt, 5);
        }
        // Full for 180 ticks: the cycle's first item.
        for (int t = 720; t < 1000 && live == 2; ++t) {
            match.tick = t;
            match.meterProgress += 1;
            mode.update(match, 1.0f / 60.0f);
        }
        EXPECT_EQ(match.meterItem, live == 2 ? 0 : 9);
        EXPECT_EQ(mode.itemCycle(), live == 2 ? 1 : 0);
        match.units->units().clear();
        delete match.units;
        match.units = nullptr;
    }
}

// Profile 110: mana at four thirds, the player's mana empty at the start,
// and the bubbles at 400, 500 and the last one once the bubble is closed.
TEST_F(TutorialBattle, ThirdTutorialBubblesDigest)
{
    match.aiProfile = 110;
    ASSERT_EQ(prepare(2, 57), kv::Match::PREPARE_OK);
    ASSERT_EQ(match.challenge->getMode(), 5);
    EXPECT_EQ(match.manaPerTick, kv::BattleConfig::getManaAddPerTick() * 4 / 3);
    EXPECT_EQ(match.players[0].mana, 0);
    EXPECT_EQ(match.aiPlayers[1]->mode, 5);
    playTo(600);
    EXPECT_EQ(screen.count("bubble"), 2);
    screen.bubbleOpen = false;
    const uint64_t digest = play(2400);
    ASSERT_EQ(screen.count("bubble"), 3);
    // The last bubble waits for the second to be closed.
    const battletest::RecordingModeScreen::Entry& last = screen.entries.back();
    EXPECT_EQ(last.what, "bubble");
    EXPECT_EQ(last.a, 10);
    EXPECT_EQ(last.b, 30);
    EXPECT_EQ(last.tick, 600);
    EXPECT_EQ(digest, 17722297953802655649ull);
}

} // namespace
