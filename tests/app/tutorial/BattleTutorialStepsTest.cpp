// The first tutorial battle's script against the built-in opponent, and the
// opponent's lines, driven tick by tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/core/MainApp.h"
#include "app/fight/FightSling.h"
#include "app/platform/AppClientSeams.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/BattleTutorialSteps.h"
#include "engine/ui/UIGameHooks.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "support/app/BattleScreenFixture.h"
#include "visual/world/BattleViewState.h"

namespace {

using kv::StateGameTutorialBubble;

class BattleTutorialFixture : public apptest::BattleScreenFixture<> {
protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        kv::setBattleSpeechRecorder(&speech);
        enterBattleScreen();
    }
    void TearDown() override
    {
        BattleScreenFixture::TearDown();
        kv::setBattleSpeechRecorder(nullptr);
    }
    void prepare(int32_t profile)
    {
        battle.match.aiProfile = profile;
        ASSERT_EQ(battle.prepare(2, 5), kv::Match::PREPARE_OK);
        screen->onBattleStarted(false);
    }
    // The hints in the order they opened, with the match tick of each. With
    // answer, the player does what each hint asks after half a second.
    void runFrames(int count, bool answer = false)
    {
        for (int i = 0; i < count; ++i) {
            if (answer && f::StateMachine::topStateId() == StateGameTutorialBubble::Id &&
                StateGameTutorialBubble::getHint().frames >= 30) {
                StateGameTutorialBubble::dismissIfOpen();
            }
            app.update();
            app.render();
            if (f::StateMachine::findInStack(StateGameTutorialBubble::Id) >= 0) {
                const kv::TutorialHint& h = StateGameTutorialBubble::getHint();
                const std::pair<int32_t, int32_t> pair{h.category, h.step};
                if (hints.empty() || hints.back() != pair) {
                    hints.push_back(pair);
                    hintTicks.push_back(battle.match.tick);
                }
            }
        }
    }
    int32_t indexOf(int32_t category, int32_t step) const
    {
        for (size_t i = 0; i < hints.size(); ++i) {
            if (hints[i] == std::make_pair(category, step)) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    std::vector<kv::BattleSpeech> speech;
    std::vector<std::pair<int32_t, int32_t>> hints;
    std::vector<int32_t> hintTicks;
    std::string m_home;
};

TEST_F(BattleTutorialFixture, TheFirstBattleOpensItsHintsAgainstTheBuiltInOpponent)
{
    prepare(1);
    runFrames(700, true);
    const int32_t h0 = indexOf(1, 0);
    const int32_t h1 = indexOf(1, 1);
    const int32_t h2 = indexOf(1, 2);
    const int32_t h4 = indexOf(1, 4);
    ASSERT_GE(h0, 0);
    ASSERT_GT(h1, h0);
    ASSERT_GT(h2, h1);
    ASSERT_GT(h4, h2);
    EXPECT_NEAR(hintTicks[h1] - hintTicks[h0], 240, 2);
    EXPECT_NEAR(hintTicks[h2] - hintTicks[h0], 260, 2);
    EXPECT_NEAR(hintTicks[h4] - hintTicks[h0], 265, 2);
}

// A launch belongs to its own battle: one in an earlier battle leaves the
// next tutorial battle's launch hint on its tick, and the sling's record of
// calls stays bounded however long the run.
TEST_F(BattleTutorialFixture, AnEarlierBattlesLaunchLeavesTheNextBattlesHintsOn)
{
    for (int i = 0; i < 5000; ++i) {
        const float ground[3] = {0.0f, 0.0f, 0.0f};
        sling.beginAim(ground);
        sling.drag(ground, 2);
    }
    sling.release(true, 120);
    EXPECT_LE(sling.calls().size(), kv::FightSling::KeptCalls);
    f::StateMachine::pop();
    enterBattleScreen();
    prepare(1);
    runFrames(700, true);
    const int32_t h0 = indexOf(1, 0);
    const int32_t h4 = indexOf(1, 4);
    ASSERT_GE(h0, 0);
    ASSERT_GT(h4, h0) << "the earlier battle's launch hid the hint";
    EXPECT_NEAR(hintTicks[h4] - hintTicks[h0], 265, 2);
}

// Bit 30 of the hub's refresh word asks the tutorial battle for state 60:
// the next step requests its push once and clears the bit.
TEST_F(BattleTutorialFixture, RefreshBitThirtyRequestsStateSixty)
{
    prepare(40);
    for (int i = 0; i < 200 && f::StateMachine::isTransitioning(); ++i) {
        frames(1);
    }
    ASSERT_FALSE(f::StateMachine::isTransitioning());
    kv::appHubScreen().raiseFirst(1u << 30);
    kv::runBattleTutorialStep(1, 5);
    EXPECT_EQ(f::StateMachine::pendingId(), 60);
    EXPECT_EQ(kv::appHubScreen().takeFirstRefresh() & (1u << 30), 0u);
}

TEST_F(BattleTutorialFixture, HoldingTheRightUnitSkipsTheCardHintForGood)
{
    prepare(40);  // the script is driven by hand here
    kv::runBattleTutorialStep(1, 0);
    sling.m_selectedUnit = 19;
    kv::runBattleTutorialStep(1, 260);
    EXPECT_NE(StateGameTutorialBubble::getHint().step, 2);
    sling.m_selectedUnit = -1;
    for (int32_t t = 261; t < 265; ++t) {
        kv::runBattleTutorialStep(1, t);
    }
    EXPECT_NE(StateGameTutorialBubble::getHint().step, 2) << "the script does not ask again";
}

TEST_F(BattleTutorialFixture, TheOpponentSpeaksOnHitsAndTowersAndShowsItsEmojiLater)
{
    prepare(40);
    kv::Match& m = battle.match;
    kv::runBattleTutorialStep(1, 0);
    speech.clear();
    m.teams[1].health = m.teams[1].maxHealth - 1;
    kv::GameObject* saved[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = m.teams[1].towerSlots[i].object;
    }
    m.teams[1].towerSlots[0].object = nullptr;
    kv::runBattleTutorialStep(1, 1000);
    m.teams[1].towerSlots[1].object = nullptr;
    kv::runBattleTutorialStep(1, 1001);
    for (int32_t t = 1002; t <= 1241; ++t) {
        kv::runBattleTutorialStep(1, t);
    }
    std::vector<int32_t> said;
    for (const kv::BattleSpeech& s : speech) {
        EXPECT_EQ(s.player, 1) << "the speaker is the local player's opponent";
        said.push_back(s.text >= 0 ? s.text : -s.emoji);
    }
    EXPECT_EQ(said, (std::vector<int32_t>{214, 215, 216, -1}));
    // Without a local player nothing is said.
    speech.clear();
    m.localPlayer = -1;
    kv::runBattleTutorialStep(1, 0);
    m.teams[1].health = 0;
    kv::runBattleTutorialStep(1, 1);
    EXPECT_TRUE(speech.empty());
    m.localPlayer = 0;
    for (int i = 0; i < 3; ++i) {
        m.teams[1].towerSlots[i].object = saved[i];
    }
}

// A challenge's hint text (the UI toolkit's hook) reaches the battle as the
// opponent's line for 4 s; without a local player nobody says it.
TEST_F(BattleTutorialFixture, AChallengesHintTextIsTheOpponentsLine)
{
    prepare(40);
    speech.clear();
    kv::showIngameHintText(214);
    ASSERT_EQ(speech.size(), 1u);
    EXPECT_EQ(speech[0].player, 1);
    EXPECT_EQ(speech[0].line, kv::Localization::getTextByIndex(214).c_str());
    EXPECT_FALSE(speech[0].line.empty());
    speech.clear();
    battle.match.localPlayer = -1;
    kv::showIngameHintText(214);
    EXPECT_TRUE(speech.empty());
    battle.match.localPlayer = 0;
}

// The scripted challenge battles speak their lesson lines through the
// battle screen: the opponent says the text in its bubble.
TEST_F(BattleTutorialFixture, TheChallengeTutorialsLinesAreTheOpponentsSpeech)
{
    prepare(100);
    // The challenge stops with the match, after the fixture's screen is gone.
    struct Unbind {
        kv::Match& match;
        ~Unbind() { match.setModeScreen(nullptr); }
    } unbind{battle.match};
    ASSERT_EQ(&battle.match.modeScreen(), &screen->modeScreen()) << "the challenge talks to this screen";
    speech.clear();
    battle.match.modeScreen().showHintText(247);
    ASSERT_EQ(speech.size(), 1u);
    EXPECT_EQ(speech[0].player, 1);
    EXPECT_EQ(speech[0].line, kv::Localization::getTextByIndex(247).c_str());
    EXPECT_FALSE(speech[0].line.empty());
}

TEST_F(BattleTutorialFixture, EachTutorialResultShowsItsClosingHintOnce)
{
    prepare(40);
    kv::runBattleTutorialStep(1, 0);
    EXPECT_TRUE(kv::onBattleTutorialResult(1, true));
    EXPECT_EQ(StateGameTutorialBubble::getHint().category, 1);
    EXPECT_EQ(StateGameTutorialBubble::getHint().step, 11);
    EXPECT_FALSE(kv::onBattleTutorialResult(1, true)) << "a second result shows nothing";
    struct Case {
        int32_t type;
        bool won;
        int32_t category;
        int32_t step;
    };
    const Case cases[] = {{10, true, 10, 32}, {105, false, 10, 33}, {20, true, 20, 43},
                          {110, false, 20, 44}, {30, true, 30, 56}, {30, false, 30, 57}};
    for (const Case& c : cases) {
        kv::runBattleTutorialStep(c.type, 0);
        ASSERT_TRUE(kv::onBattleTutorialResult(c.type, c.won)) << c.type;
        EXPECT_EQ(StateGameTutorialBubble::getHint().category, c.category) << c.type;
        EXPECT_EQ(StateGameTutorialBubble::getHint().step, c.step) << c.type;
        EXPECT_FALSE(kv::onBattleTutorialResult(c.type, c.won)) << c.type;
    }
    EXPECT_FALSE(kv::onBattleTutorialResult(40, true));
}

}  // namespace

#include "app/fight/FightNodes.h"
#include "battle/ai/AiPlayer.h"
#include "foundation/battleconfig/BattleConfig.h"

namespace {

// Ticks 305 and 310 of the first battle: the hint depends on what the sling
// holds, the mana and whether a unit went out; otherwise 310 lets the card
// taps through.
TEST_F(BattleTutorialFixture, TheCardAndAimHintsDependOnTheSlingManaAndLaunches)
{
    prepare(40);  // the script is driven by hand here
    struct Case {
        const char* name;
        int32_t t;
        int32_t held;
        bool mana;
        bool launched;
        int32_t step;  // -1: no hint
        bool tapsOn;  // hints 1/6 and 1/7 let the card taps through themselves
    };
    const Case cases[] = {
        {"nothing held, mana for unit 2", 305, -1, true, false, 6, true},
        {"unit 2 already held", 305, 2, true, false, -1, false},
        {"not enough mana", 305, -1, false, false, -1, false},
        {"unit 2 held, nothing launched", 310, 2, true, false, 7, true},
        {"unit 2 held after a launch", 310, 2, true, true, -1, true},
        {"nothing held", 310, -1, true, false, -1, true},
    };
    kv::MatchPlayer& me = battle.match.players[0];
    f::UINode* tap = kv::fightui::find(screen->root(), "CARD_TAP0");
    ASSERT_NE(tap, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::runBattleTutorialStep(1, 0);  // resets the script (and opens hint 1/0)
        StateGameTutorialBubble::show(0, 0);  // a pair outside the table marks "no new hint"
        StateGameTutorialBubble::setCardTapHints(false);
        sling.clearCalls();
        if (c.launched) {
            sling.release(true, battle.match.tick);
        }
        sling.m_selectedUnit = c.held;
        me.mana = c.mana ? kv::BattleConfig::getManaTotal() : 0;
        kv::runBattleTutorialStep(1, c.t);
        const kv::TutorialHint& h = StateGameTutorialBubble::getHint();
        if (c.step < 0) {
            EXPECT_EQ(h.category, 0);
        } else {
            EXPECT_EQ(h.category, 1);
            EXPECT_EQ(h.step, c.step);
        }
        EXPECT_EQ((tap->flags & f::UINode::Touchable) != 0, c.tapsOn);
    }
    sling.m_selectedUnit = -1;
}

// The idle nudges of the first battle: text 213 once the countdown after
// tick 1100 runs out, and every 600 ticks with full mana and no hint open,
// with hint 1/7 when the sling holds a unit, else 1/8.
TEST_F(BattleTutorialFixture, AnIdlePlayerIsNudgedByTheOpponentAndAHint)
{
    prepare(40);
    kv::runBattleTutorialStep(1, 0);
    f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);
    kv::MatchPlayer& me = battle.match.players[0];
    me.mana = 0;
    speech.clear();
    for (int32_t t = 1101; t <= 1339; ++t) {
        kv::runBattleTutorialStep(1, t);
    }
    EXPECT_TRUE(speech.empty()) << "the countdown of 240 runs after tick 1100";
    kv::runBattleTutorialStep(1, 1340);
    ASSERT_EQ(speech.size(), 1u);
    EXPECT_EQ(speech[0].text, 213);
    for (const int32_t held : {-1, 5}) {
        speech.clear();
        f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);
        me.mana = kv::BattleConfig::getManaTotal();
        sling.m_selectedUnit = held;
        kv::runBattleTutorialStep(1, 1800);
        EXPECT_EQ(StateGameTutorialBubble::getHint().step, held >= 0 ? 7 : 8) << held;
        ASSERT_EQ(speech.size(), 1u) << held;
        EXPECT_EQ(speech[0].text, 213);
    }
    // With a hint open nothing more is said.
    speech.clear();
    kv::runBattleTutorialStep(1, 2400);
    EXPECT_TRUE(speech.empty());
    sling.m_selectedUnit = -1;
}

// The second battle: while a hint is on top the opponent's wait counter
// stays at 0, so it does not play behind the lesson.
TEST_F(BattleTutorialFixture, AnOpenHintHoldsTheSecondBattlesOpponent)
{
    prepare(40);
    kv::Match& m = battle.match;
    kv::AiPlayer* opponent = m.aiPlayers[1];
    ASSERT_NE(opponent, nullptr);
    kv::runBattleTutorialStep(10, 0);
    ASSERT_EQ(f::StateMachine::topStateId(), StateGameTutorialBubble::Id);
    EXPECT_EQ(StateGameTutorialBubble::getHint().step, 28);
    opponent->ticksSinceCard = 57;
    kv::runBattleTutorialStep(10, 120);
    EXPECT_EQ(opponent->ticksSinceCard, 0);
    f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);
    opponent->ticksSinceCard = 57;
    kv::runBattleTutorialStep(10, 121);
    EXPECT_EQ(opponent->ticksSinceCard, 57) << "no hint: the opponent runs on";
}

// The second battle starts five eighths of the mana down: from the mana, or
// from the committed mana while a play is committed.
TEST_F(BattleTutorialFixture, TheSecondBattleStartsShortOfMana)
{
    prepare(40);
    kv::MatchPlayer& me = battle.match.players[0];
    struct Case {
        int32_t mana;
        int32_t committed;
        int32_t manaAfter;
        int32_t committedAfter;
    };
    const Case cases[] = {{80, 0, 30, 0}, {87, 0, 37, 0}, {7, 0, 7, 0}, {80, 12, 80, -38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mana << "/" << c.committed);
        me.mana = c.mana;
        me.manaCommitted = c.committed;
        kv::runBattleTutorialStep(10, 0);
        EXPECT_EQ(me.mana, c.manaAfter);
        EXPECT_EQ(me.manaCommitted, c.committedAfter);
        f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);
    }
}

}  // namespace
