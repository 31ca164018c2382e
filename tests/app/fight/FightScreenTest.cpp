// The battle screen over a local battle of the sample data against the
// built-in opponent, driven through the application object's frames and
// synthetic touches on the dummy platform.
#include <gtest/gtest.h>

#include "audio/AudioDefs.h"
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/MainApp.h"
#include "app/fight/FightNodes.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/states/StandInStates.h"
#include "app/states/StateRegistry.h"
#include "battle/match/GameEventDbgDropBox.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/system/Time.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "platform/analytics/Analytics.h"
#include "platform/device/DeviceProfile.h"
#include "platform/services/Platform.h"
#include "support/ModeBattle.h"
#include "support/RecordingAnalyticsSink.h"
#include "support/StaticDataFixture.h"
#include "support/app/BattleScreenFixture.h"
#include "support/app/ObjectivePanelMode.h"
#include "visual/world/BattleViewState.h"

namespace {

using kv::fightui::textOf;

class FightScreenFixture : public apptest::BattleScreenFixture<> {
protected:
    // A battle against the built-in opponent starts under the screen: the
    // runner holds the match, the screen is entered, the level is ready.
    void startLocalBattle(uint32_t seed = 5)
    {
        BattleScreenFixture::startLocalBattle(40, seed);
        // An opponent of the ladder: a timed battle.
        ASSERT_TRUE(battle.match.hasTimeLimit());
    }
    // Frames until the battle runs and cards may be played (240 ticks in).
    void runUntilPlayable()
    {
        for (int i = 0; i < 2000 && !(battle.match.state == kv::Match::RUNNING && battle.match.tick >= 250); ++i) {
            frames(1);
        }
        ASSERT_EQ(battle.match.state, kv::Match::RUNNING);
    }
    // The pixel at a node's centre.
    static void pixelOf(const f::UINode* node, int32_t& x, int32_t& y)
    {
        const f::Vector3 p = node->getWorldPosition();
        x = static_cast<int32_t>(std::lround(p.x / f::g_screenMetrics.uiScale));
        y = static_cast<int32_t>(std::lround(p.y / f::g_screenMetrics.uiScale));
    }
    void tapCard(int32_t slot)
    {
        int32_t x = 0;
        int32_t y = 0;
        pixelOf(screen->slot(slot).tap, x, y);
        app.touchBegan(9, x, y, 1.0f);
        app.touchEnded(9, x, y);
    }
    // A drag across the field by one finger.
    void slingDrag(int32_t id = 3, int32_t x = 400, int32_t y = 400)
    {
        app.touchBegan(id, x, y, 1.0f);
        app.touchMoved(id, x - 60, y + 20, -60, 20, 1.0f);
        app.touchEnded(id, x - 120, y + 40);
    }
    kv::MatchPlayer& me() { return battle.match.players[battle.match.localPlayer]; }
    int32_t cost(int32_t slot) { return kv::MatchPlayer::unitManaCost(me().deck.hand[slot]); }
    size_t drops() const
    {
        const auto& pending = battle.match.events.pending();
        return static_cast<size_t>(std::count_if(pending.begin(), pending.end(), [](const kv::GameEvent* e) {
            return e->getType() == kv::GameEvent::DBG_DROP_BOX;
        }));
    }
};

TEST_F(FightScreenFixture, TheLocalBattleRunsUnderTheScreenWithTheDealTimerAndCountdown)
{
    startLocalBattle();
    EXPECT_EQ(textOf(screen->node("TIMELEFT")), "Time left");
    // The deal: a card leaves the next-card spot every 0.28 s (17 frames).
    int32_t dealtAt[4] = {-1, -1, -1, -1};
    for (int frame = 0; frame < 120; ++frame) {
        for (int i = 0; i < 4; ++i) {
            if (dealtAt[i] < 0 && screen->slot(i).phase >= 0.0f) {
                dealtAt[i] = frame;
            }
        }
        frames(1);
    }
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(dealtAt[i] - dealtAt[0], i * 17, 1) << i;
    }
    const kv::CardSlot& first = screen->slot(0);
    EXPECT_FLOAT_EQ(first.background->x, first.rest[0]) << "dealt cards sit at their rest position";
    EXPECT_NE(kv::fightui::frameOf(first.card), kv::StateProtoFootball::NoCardFrame);

    runUntilPlayable();
    kv::Match& m = battle.match;
    const int32_t left = m.timeLimitTicks - m.tick;
    EXPECT_EQ(textOf(screen->node("SCORE")), f::Time::formatMinutesSeconds(static_cast<uint32_t>(left) * 1000u / 60u));
    EXPECT_TRUE(kv::fightui::hidden(screen->node("COUNTDOWN")));

    // The final countdown: 10 at 659 ticks left, one sound per number.
    m.timeLimitTicks = m.tick + 660;
    sounds.clear();
    frames(1);
    EXPECT_FALSE(kv::fightui::hidden(screen->node("COUNTDOWN")));
    EXPECT_EQ(textOf(screen->node("COUNTDOWN")), "10");
    frames(130);
    EXPECT_EQ(textOf(screen->node("COUNTDOWN")), "8");
    ASSERT_EQ(soundCount(74), 3);
    EXPECT_FLOAT_EQ(sounds.front().parameter, 0.0f);

    // Overtime adds the edge mask and its text.
    battle.match.listener().onOvertime();
    EXPECT_TRUE(screen->showsMatchEndMask());
    EXPECT_EQ(textOf(screen->node("TIMELEFT")), "Overtime!");
}

TEST_F(FightScreenFixture, TheInterfaceSlidesOutOnceThreeSecondsAfterTheEnd)
{
    startLocalBattle();
    frames(10);
    screen->onBattleEnded();
    frames(179);
    EXPECT_FALSE(screen->hudHidden());
    frames(2);
    EXPECT_TRUE(screen->hudHidden());
    EXPECT_EQ(kv::uiAnimList()->getDirection(screen->node("DECK")), 1);
    kv::uiAnimList()->play(screen->node("DECK"), true, 0.0f);
    frames(200);
    EXPECT_EQ(kv::uiAnimList()->getDirection(screen->node("DECK")), 0) << "hidden only once";
}

// A local battle without a built-in opponent's profile is left through the
// emoji button: sound 166 and back to the hub, the button showing the leave
// icon. Against a profile the button opens the emoji popup.
class FightLeaveButtonTest : public apptest::BattleScreenFixture<::testing::TestWithParam<int32_t>> {};

TEST_P(FightLeaveButtonTest, TheEmojiButtonLeavesALocalBattleWithoutAProfile)
{
    const int32_t profile = GetParam();
    startLocalBattle(profile);
    frames(30);
    const f::UINode* button = screen->node("BUTTON_EMOJI");
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(kv::fightui::hidden(button));
    const auto* icon = dynamic_cast<const f::UINodeItemSprite*>(button->findChild("ICON", true));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->frame, profile >= 0 ? kv::Emojis::ButtonFrame : kv::Emojis::LeaveFrame);
    const f::Vector3 p = button->getWorldPosition();
    sounds.clear();
    tap(5, static_cast<int>(p.x), static_cast<int>(p.y));
    frames(30);
    EXPECT_EQ(soundCount(166), profile >= 0 ? 0 : 1);
    EXPECT_EQ(f::StateMachine::topStateId(), profile >= 0 ? kv::StateProtoFootball::Id : kv::StateIdMain);
    EXPECT_EQ(screen->emojis().popupOpen(), profile >= 0);
    if (profile >= 0) {
        // The open popup is shown over the field.
        EXPECT_FALSE(kv::fightui::hidden(screen->emojis().popup()));
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, FightLeaveButtonTest, ::testing::Values(40, -1));

// In the game no table is installed: a card's selection sound is the audio
// unit table's select column, at volume 0.75.
TEST_F(FightScreenFixture, ASelectedCardPlaysItsUnitsOwnSelectionSound)
{
    kv::AudioDefs::buildTables();
    startLocalBattle();
    runUntilPlayable();
    int32_t slot = -1;
    for (int32_t i = 0; i < 4 && slot < 0; ++i) {
        if (kv::AudioDefs::unitSound(me().deck.hand[i], kv::AudioDefs::ColumnSelect) != 0) {
            slot = i;
        }
    }
    ASSERT_GE(slot, 0) << "a card in hand with a selection sound";
    const int32_t expected = kv::AudioDefs::unitSound(me().deck.hand[slot], kv::AudioDefs::ColumnSelect);
    sounds.clear();
    tapCard(slot);
    ASSERT_EQ(screen->selectedSlot(), slot);
    ASSERT_EQ(soundCount(expected), 1);
    for (const kv::FightSoundCall& call : sounds) {
        if (call.index == expected) {
            EXPECT_NEAR(call.volume, 0.75f, 1e-6f);
        }
    }
}

TEST_F(FightScreenFixture, ATapSelectsACardAndALiftPaysReservesOrRefuses)
{
    startLocalBattle();
    runUntilPlayable();
    const int32_t selectionSound[8] = {0, 77, 0, 0, 0, 0, 0, 0};
    kv::setFightSelectionSounds(selectionSound, 8);
    const int32_t card1 = me().deck.hand[1];
    std::vector<int32_t> sels(kv::BattleConfig::UNIT_COUNT, 77);
    kv::setFightSelectionSounds(sels.data(), static_cast<int32_t>(sels.size()));
    sounds.clear();
    tapCard(1);
    ASSERT_EQ(screen->selectedSlot(), 1);
    EXPECT_EQ(screen->highlightedSlot(), 1);
    EXPECT_EQ(soundCount(77), 1);
    f::UINode* consume = screen->node("MANACONSUME");
    EXPECT_FALSE(kv::fightui::hidden(consume)) << "the cost bar shows";
    EXPECT_FALSE(kv::fightui::hidden(screen->slot(1).selection));
    const float unitWidth = 0.1f * 146.0f;
    EXPECT_NEAR(consume->w, 10.0f + unitWidth * static_cast<float>(kv::BattleConfig::getUnit(card1).m_manaCostSlots),
                1e-3f);
    // Tapping the highlighted card again keeps it without a second sound.
    tapCard(1);
    EXPECT_EQ(screen->selectedSlot(), 1);
    EXPECT_EQ(soundCount(77), 1);

    // Pay now: exactly the cost.
    me().mana = cost(1);
    const size_t before = drops();
    const int32_t tick = battle.match.tick;
    slingDrag();
    EXPECT_EQ(me().mana, 0);
    ASSERT_EQ(drops(), before + 1);
    const auto* drop = dynamic_cast<const kv::GameEventDbgDropBox*>(battle.match.events.pending().back());
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->tick(), tick + 30);
    EXPECT_EQ(drop->unitType, card1);
    EXPECT_EQ(drop->window.anchorX, sling.m_dragFixed[0]);
    EXPECT_EQ(drop->window.dragY, sling.m_dragFixed[3]);
    EXPECT_NE(drop->window.anchorX, drop->window.dragX) << "the drag's two ground points";
    EXPECT_EQ(screen->selectedSlot(), -1);
    EXPECT_EQ(sling.calls().back(), "release 1 " + std::to_string(tick));

    // Nothing selected any more: a lift releases without a launch.
    sling.clearCalls();
    slingDrag();
    EXPECT_EQ(sling.calls().back(), "release 0 0");
    EXPECT_EQ(drops(), before + 1);
}

// The card held for the sling names its unit under the hand, in the
// player's language; each other card tapped renames it, and the name goes
// with the selection once the card is slung.
TEST_F(FightScreenFixture, TheHandNamesTheUnitOfTheCardHeld)
{
    startLocalBattle();
    runUntilPlayable();
    f::UINode* name = screen->node("CARD_NAME");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(kv::fightui::hidden(name)) << "no card held";
    for (const int32_t slot : {2, 0}) {
        SCOPED_TRACE(slot);
        tapCard(slot);
        frames(1);
        const int32_t unit = me().deck.hand[slot];
        EXPECT_FALSE(kv::fightui::hidden(name));
        const std::string expected = kv::Localization::getText(kv::BattleConfig::getUnit(unit).m_name.c_str());
        EXPECT_FALSE(expected.empty());
        EXPECT_NE(expected, kv::BattleConfig::getUnit(unit).m_name.c_str()) << "a text of the language pack";
        EXPECT_EQ(textOf(name), expected);
    }
    me().mana = cost(0);
    slingDrag();
    frames(1);
    EXPECT_EQ(screen->selectedSlot(), -1);
    EXPECT_TRUE(kv::fightui::hidden(name));
}

TEST_F(FightScreenFixture, AlmostAffordableLaunchesWaitForTheManaAndLeaveInTheSameTick)
{
    startLocalBattle();
    runUntilPlayable();
    const int32_t slot = kv::MatchPlayer::manaSlot();
    // Two cards reserved back to back: the mana goes into debt.
    tapCard(0);
    const int32_t costA = cost(0);
    me().mana = costA - 1;
    ASSERT_EQ(screen->getSelectedCardAffordability(), 1);
    slingDrag(3);
    EXPECT_EQ(me().mana, -1) << "the cost is reserved at once";
    EXPECT_LE(me().deck.hand[0], -2) << "the slot is marked played";
    ASSERT_EQ(screen->pendingPlays().size(), 1u);
    tapCard(2);
    const int32_t costB = cost(2);
    me().mana = costB - 1 - costA;
    ASSERT_EQ(screen->getSelectedCardAffordability(), 0) << "far below";
    slingDrag(4);
    EXPECT_EQ(screen->pendingPlays().size(), 1u) << "refused";
    me().mana = costB - 1;
    slingDrag(4);
    ASSERT_EQ(screen->pendingPlays().size(), 2u);
    EXPECT_EQ(me().mana, -1);
    const size_t before = drops();
    // The mana refills; both go out in the tick it reaches 0.
    int32_t outAt = -1;
    for (int i = 0; i < 600 && !screen->pendingPlays().empty(); ++i) {
        frames(1);
        if (screen->pendingPlays().empty()) {
            outAt = battle.match.tick;
        }
    }
    ASSERT_GE(outAt, 0);
    EXPECT_EQ(drops(), before + 2);
    const auto& pending = battle.match.events.pending();
    EXPECT_EQ(pending[pending.size() - 1]->tick(), pending[pending.size() - 2]->tick());
    EXPECT_GE(slot, 1);
}

TEST_F(FightScreenFixture, TouchesThatMustNotAim)
{
    startLocalBattle();
    runUntilPlayable();
    tapCard(0);
    me().mana = cost(0);
    const int32_t w = f::g_screenMetrics.pixelWidth;
    struct Case {
        const char* what;
        int32_t x;
        int32_t y;
    };
    // Outside the aiming area: over the hand, at the top and bottom edges.
    const Case outside[] = {{"hand", w * 81 / 100, 300}, {"top", 400, 10}, {"bottom", 400, 745}};
    for (const Case& c : outside) {
        sling.clearCalls();
        app.touchBegan(5, c.x, c.y, 1.0f);
        app.touchEnded(5, c.x, c.y);
        EXPECT_TRUE(sling.calls().empty()) << c.what;
    }
    // A second finger during an aim is ignored and its lift launches nothing.
    app.touchBegan(1, 300, 300, 1.0f);
    app.touchBegan(2, 350, 350, 1.0f);
    app.touchMoved(2, 380, 380, 30, 30, 1.0f);
    app.touchEnded(2, 380, 380);
    EXPECT_EQ(sling.m_touchId, 1);
    EXPECT_EQ(drops(), 0u);
    app.touchEnded(1, 250, 330);
    EXPECT_EQ(drops(), 1u);
    // A lift outside the running state only releases the aim.
    tapCard(1);
    me().mana = cost(1);
    app.touchBegan(1, 300, 300, 1.0f);
    battle.match.state = kv::Match::ENDED_LOCALLY;
    sling.clearCalls();
    app.touchEnded(1, 250, 330);
    battle.match.state = kv::Match::RUNNING;
    EXPECT_EQ(sling.calls(), (std::vector<std::string>{"release 0 0"}));
    EXPECT_EQ(drops(), 1u);
    // A replay takes no touches on the field.
    battle.match.mode = 3;
    sling.clearCalls();
    slingDrag(6);
    battle.match.mode = 2;
    EXPECT_TRUE(sling.calls().empty());
}

TEST_F(FightScreenFixture, TheMirroredViewMirrorsTheTouchX)
{
    startLocalBattle();
    runUntilPlayable();
    app.touchBegan(1, 300, 300, 1.0f);
    const int32_t plain = sling.m_dragFixed[0];
    app.touchEnded(1, 300, 300);
    kv::battleViewState().mirrored = true;
    app.touchBegan(1, f::g_screenMetrics.pixelWidth - 300, 300, 1.0f);
    EXPECT_EQ(sling.m_dragFixed[0], plain);
    app.touchEnded(1, 300, 300);
}

TEST_F(FightScreenFixture, AffordabilityAroundTheCostAndTheExtraManaPeriod)
{
    startLocalBattle();
    runUntilPlayable();
    EXPECT_EQ(screen->getSelectedCardAffordability(), 3) << "nothing selected";
    tapCard(0);
    const int32_t c = cost(0);
    const int32_t half = kv::MatchPlayer::manaSlot() / 2;
    const int32_t extraFrom =
        (kv::BattleConfig::getPlayTimeSeconds() - kv::BattleConfig::getExtraManaTimeSeconds()) * 60;
    battle.match.extraManaPerTick = kv::BattleConfig::getManaAddPerTick();
    struct Case {
        int32_t tick;
        int32_t mana;
        int32_t answer;
    };
    const Case cases[] = {
        {extraFrom - 1, c, 2},
        {extraFrom - 1, c - 1, 1},
        {extraFrom - 1, c - half, 1},
        {extraFrom - 1, c - half - 1, 0},
        // Twice the rate: the wait window doubles.
        {extraFrom, c - 2 * half, 1},
        {extraFrom, c - 2 * half - 1, 0},
    };
    const int32_t tick = battle.match.tick;
    for (const Case& k : cases) {
        battle.match.tick = k.tick;
        me().mana = k.mana;
        EXPECT_EQ(screen->getSelectedCardAffordability(), k.answer) << k.tick << " " << k.mana;
    }
    battle.match.tick = tick;
}

TEST_F(FightScreenFixture, ManaSlotsSoundAndGlow)
{
    startLocalBattle();
    runUntilPlayable();
    const int32_t slot = kv::MatchPlayer::manaSlot();
    me().mana = 9 * slot;
    frames(1);
    sounds.clear();
    me().mana = 10 * slot;
    frames(3);
    EXPECT_EQ(soundCount(122), 1);
    EXPECT_FALSE(kv::fightui::hidden(screen->node("MANABAR_GLOW")));
    EXPECT_EQ(textOf(screen->node("MANACOUNT")), "10");
    me().mana = 9 * slot + 1;
    frames(1);
    EXPECT_EQ(soundCount(123), 1);
    EXPECT_TRUE(kv::fightui::hidden(screen->node("MANABAR_GLOW")));
    // A debt draws as an empty bar.
    me().mana = -3 * slot;
    frames(1);
    EXPECT_EQ(textOf(screen->node("MANACOUNT")), "0");
    EXPECT_FLOAT_EQ(screen->node("MANABAR_FULL")->w, 0.0f);
}

TEST_F(FightScreenFixture, ReplaySpeedCyclesAndTheReplayShowsNoHand)
{
    startLocalBattle();
    battle.match.mode = 3;
    screen->onBattleStarted(false);
    EXPECT_TRUE(kv::fightui::hidden(screen->node("DECK")));
    std::vector<int32_t> speeds;
    for (int i = 0; i < 3; ++i) {
        screen->onReplaySpeed();
        speeds.push_back(battle.match.speed);
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{2, 4, 1}));
    screen->onReplaySpeed();
    const int32_t tick = battle.match.tick;
    frames(5);
    EXPECT_EQ(battle.match.tick - tick, 10) << "two steps a frame at speed 2";
    battle.match.mode = 2;
}

TEST_F(FightScreenFixture, CardTapNamesOutsideTheHandAreIgnored)
{
    startLocalBattle();
    runUntilPlayable();
    f::UINode* tap = screen->slot(0).tap;
    const char* const names[] = {"CARD_TAP4", "CARD_TAP12", "CARD_TAPX", "CARD_TAP"};
    for (const char* name : names) {
        tap->setName(name);
        tap->getListener()->invoke(tap, f::UIFunctorBase::Up, nullptr);
        EXPECT_EQ(screen->selectedSlot(), -1) << name;
    }
    tap->setName("CARD_TAP0");
    tap->getListener()->invoke(tap, f::UIFunctorBase::Up, nullptr);
    EXPECT_EQ(screen->selectedSlot(), 0);
}

TEST_F(FightScreenFixture, LeavingPopsTheScreenAndStopsTheBattle)
{
    startLocalBattle();
    f::StateMachine::push(31, 1);
    f::StateMachine::pop();
    frames(1);
    screen->onLeaveClicked();
    EXPECT_EQ(soundCount(166), 1);
    frames(30);
    EXPECT_NE(f::StateMachine::topState(), screen);
    EXPECT_FALSE(kv::battleRunner().isRunning());
}

}  // namespace

namespace {

TEST(FightHudDigits, LevelDigitFramesClampToTheTable)
{
    struct Case {
        int32_t level;
        int32_t frame;
    };
    const Case cases[] = {{127, 443}, {0, 454}, {9, 421}, {24, 413}, {25, 444}, {30, 444},
                          {31, 444},  {-1, 444}, {-5, 444}, {126, 444}, {128, 444}, {1000, 444}};
    for (const Case& c : cases) {
        EXPECT_EQ(kv::hudLevelDigitFrame(c.level), c.frame) << c.level;
    }
}

// The objective panel follows the battle's meter: a change of its fill
// pulses the panel with sound 63 (not once disarmed), a full meter beats
// with sound 64 at each beat until the item is given, and then it hides.
TEST_F(FightScreenFixture, TheObjectivePanelFillsFromTheMeterBeatsWhenFullAndHidesWhenSpent)
{
    startLocalBattle();
    runUntilPlayable();
    kv::Match& m = battle.match;
    const apptest::ObjectivePanelMode panelMode(m, *screen);
    f::UINode* event = screen->node("EVENT");
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(kv::fightui::hidden(event));
    const auto* progress = dynamic_cast<const f::UINodeItemSprite*>(kv::fightui::find(event, "PROGRESS"));
    ASSERT_NE(progress, nullptr);
    m.meterThreshold = 100000;
    m.meterProgress = 0;
    frames(2);
    sounds.clear();
    m.meterProgress = 50000;
    frames(1);
    EXPECT_EQ(soundCount(63), 1);
    EXPECT_FLOAT_EQ(screen->eventFraction(), 0.5f);
    EXPECT_NEAR(progress->cutoff, 0.5f, 1e-5f) << "the gradient shows up to the fill";
    EXPECT_GT(event->scale, 1.1f) << "the pulse";
    EXPECT_NE(progress->flags & 0x400u, 0u);
    frames(60);
    EXPECT_EQ(soundCount(63), 1) << "no change, no sound";
    EXPECT_NEAR(event->scale, 1.0f, 1e-3f) << "the pulse has decayed";
    m.meterProgress = 10;
    frames(1);
    EXPECT_FLOAT_EQ(screen->eventFraction(), 0.02f) << "a little shows as 2 %";
    // Full: the meter counts on past the goal and the panel beats.
    sounds.clear();
    m.meterProgress = m.meterThreshold;
    frames(90);
    EXPECT_NEAR(progress->cutoff, 0.0f, 1e-5f) << "full";
    EXPECT_GE(soundCount(64), 2);
    EXPECT_LE(soundCount(64), 12);
    // Disarmed (the bomb challenge), a change plays nothing.
    screen->disarmEventSound();
    sounds.clear();
    m.meterProgress = 20000;
    frames(1);
    EXPECT_EQ(soundCount(63), 0);
    // The item given: the panel goes.
    m.meterProgress = kv::Match::METER_SPENT;
    frames(2);
    EXPECT_EQ(kv::uiAnimList()->getDirection(event), 1);
}

// The battle is reported to analytics whenever the screen is entered, keeps
// the screen awake, names the arena in the banner, and the pre-match's
// objective intro shows the challenge's name in its colour class.
TEST_F(FightScreenFixture, TheBattleIsReportedKeepsTheScreenAwakeAndNamesArenaAndObjective)
{
    kvtest::RecordingAnalyticsSink analytics;
    kv::Analytics::setSink(&analytics);
    // The desktop's back end: the screen saver is held off.
    struct ScreenSaverBackend : f::PlatformBackend {
        bool openUrl(const char*) override { return false; }
        void setScreenSaverEnabled(bool enabled) override { calls.push_back(enabled); }
        std::vector<bool> calls;
    } backend;
    f::Platform::setIdleTimerDisabled(false);
    f::Platform::setBackend(&backend);
    ASSERT_TRUE(statictest::loadSample());
    startLocalBattle();
    f::Platform::setBackend(nullptr);
    EXPECT_TRUE(f::Platform::isIdleTimerDisabled());
    ASSERT_FALSE(backend.calls.empty());
    EXPECT_FALSE(backend.calls.back()) << "screen saver off";
    screen->enter(true);
    const std::vector<std::string> states = analytics.texts(kv::AnalyticsService::CrashReporter, "key", "value");
    EXPECT_EQ(std::count(states.begin(), states.end(), "State Battle"), 2) << "entered and resumed";
    kv::Analytics::setSink(nullptr);

    screen->onBattleReady();
    const f::UINode* land = screen->node("LAND_NODE");
    EXPECT_EQ(textOf(kv::fightui::find(land, "LAND_TITLE")), LogicStaticData::getArenaName(battle.match.level).c_str());
    EXPECT_FALSE(textOf(kv::fightui::find(land, "LAND_TITLE")).empty());

    // Entry 1 of the sample's challenge table: type 2, the epic colour.
    screen->showEventIntro(1, true, 0, 100);
    const f::UINode* name = kv::fightui::find(screen->node("EVENT"), "NAME");
    EXPECT_EQ(textOf(name), kv::Localization::getText("TID_CHAL_2"));
    EXPECT_NEAR(name->r, 185.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(name->g, 99.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(name->b, 1.0f, 1e-5f);
    // The intro's bar empties over its last 20 ticks.
    const auto* progress = dynamic_cast<const f::UINodeItemSprite*>(kv::fightui::find(screen->node("EVENT"), "PROGRESS"));
    ASSERT_NE(progress, nullptr);
    EXPECT_NEAR(progress->cutoff, 0.0f, 1e-5f);
    screen->showEventIntro(1, true, 90, 100);
    EXPECT_NEAR(progress->cutoff, 0.5f, 1e-5f);
    LogicStaticData::unload();
}

// The hand, the partner's hand, the health bars and the replay's speed
// button keep clear of the screen's unsafe edges.
TEST_F(FightScreenFixture, TheHandAndBarsKeepClearOfTheSafeAreaInsets)
{
    startLocalBattle();
    const auto positions = [&]() {
        std::vector<float> out;
        for (const f::UINode* n : {screen->node("DECK"), screen->node("TEAMMATE_DECK"), screen->hud().side(0).health}) {
            EXPECT_NE(n, nullptr);
            out.push_back(n != nullptr ? n->x : 0.0f);
            out.push_back(n != nullptr ? n->y : 0.0f);
        }
        const f::UINode* speed = kv::fightui::find(screen->node("REPLAY"), "SPEED");
        EXPECT_NE(speed, nullptr);
        out.push_back(speed != nullptr ? speed->y : 0.0f);
        return out;
    };
    screen->unload();
    screen->load();
    const std::vector<float> plain = positions();
    // The platform's insets, its factors applied (sides 1.2, bottom 0.9).
    f::DeviceProfile::safeAreaLeft = 12.0f;
    f::DeviceProfile::safeAreaRight = 24.0f;
    f::DeviceProfile::safeAreaBottom = 27.0f;
    screen->unload();
    screen->load();
    const std::vector<float> inset = positions();
    f::DeviceProfile::safeAreaLeft = f::DeviceProfile::safeAreaRight = f::DeviceProfile::safeAreaBottom = 0.0f;
    screen->unload();
    screen->load();
    ASSERT_EQ(plain.size(), inset.size());
    EXPECT_FLOAT_EQ(inset[0] - plain[0], 24.0f) << "the larger side inset";
    EXPECT_FLOAT_EQ(inset[1] - plain[1], -27.0f) << "up by the bottom inset";
    EXPECT_FLOAT_EQ(inset[2] - plain[2], 24.0f);
    EXPECT_FLOAT_EQ(inset[3] - plain[3], -27.0f);
    EXPECT_FLOAT_EQ(inset[5] - plain[5], -27.0f) << "the health bars";
    EXPECT_FLOAT_EQ(inset[6] - plain[6], -27.0f) << "the replay speed";
}

class FightHudFixture : public FightScreenFixture {
protected:
    void SetUp() override
    {
        FightScreenFixture::SetUp();
        startLocalBattle();
        frames(2);
        for (kv::MatchTeam& t : battle.match.teams) {
            t.maxHealth = (3 * 1000) << 12;
            t.health = t.maxHealth;
            t.score = 0;
        }
    }
    kv::IngameHud& hud() { return screen->hud(); }
    const kv::HudSide::Segment& segment(int32_t record, int32_t k) { return hud().side(record).segments[k]; }
    // The first unit on the field once the battle runs (null: none came).
    kv::GameObject* firstUnit()
    {
        runUntilPlayable();
        for (int i = 0; i < 900 && battle.match.units->units().empty(); ++i) {
            frames(1);
        }
        return battle.match.units->units().empty() ? nullptr : battle.match.units->units().front();
    }
    // The unit's overlay of a new drawing (empty: it has none).
    kv::UnitOverlay overlayOf(const kv::GameObject* unit)
    {
        for (const kv::UnitOverlay& o : hud().drawUnitOverlays(battle.match)) {
            if (o.unit == unit) {
                return o;
            }
        }
        return kv::UnitOverlay{};
    }
};

TEST_F(FightHudFixture, HealthSegmentsFollowTheTeamsHealth)
{
    hud().start(battle.match, false, false, 0.0f);
    const float full = hud().side(0).barSize[0];
    ASSERT_GT(full, 0.0f);
    struct Case {
        int32_t health;  // whole points of 3000
        bool shown[3];
        float topFraction;
        const char* counter;
    };
    const Case cases[] = {
        {3000, {true, true, true}, 1.0f, "100"},
        {2001, {true, true, true}, 0.001f, "1"},
        // Exactly two thirds: two segments, the upper one full.
        {2000, {true, true, false}, 1.0f, "100"},
        {1500, {true, true, false}, 0.5f, "50"},
        {1, {true, false, false}, 0.001f, "1"},
    };
    for (const Case& c : cases) {
        battle.match.teams[0].health = c.health << 12;
        hud().renderHealth(battle.match, 0);
        int32_t top = -1;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(!kv::fightui::hidden(segment(0, k).node), c.shown[k]) << c.health << " segment " << k;
            if (c.shown[k]) {
                top = k;
            }
        }
        ASSERT_GE(top, 0);
        EXPECT_NEAR(segment(0, top).bar->w, full * c.topFraction, 1e-3f) << c.health;
        EXPECT_EQ(textOf(segment(0, top).counter), c.counter) << c.health;
        for (int k = 0; k < top; ++k) {
            EXPECT_FLOAT_EQ(segment(0, k).bar->w, full) << "lower segments stay full";
        }
    }
    EXPECT_GT(hud().damageFlash(0), 0.9f) << "a drop flashes";
    battle.match.teams[0].health = 0;
    hud().renderHealth(battle.match, 0);
    EXPECT_TRUE(kv::fightui::hidden(hud().side(0).health));
    // A zero maximum shows an empty bar instead of dividing by it.
    battle.match.teams[1].maxHealth = 0;
    hud().renderHealth(battle.match, 1);
    EXPECT_FLOAT_EQ(segment(1, 0).bar->w, 0.0f);
}

TEST_F(FightHudFixture, CrownsEarnedTogetherFlyOneAfterAnother)
{
    hud().start(battle.match, false, false, 0.0f);
    sounds.clear();
    // The opponent takes all three crowns in one tick: they sit on the own record.
    battle.match.teams[1].score = 3;
    int32_t launched[3] = {-1, -1, -1};
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 400; ++frame) {
        hud().update(battle.match, dt);
        for (int k = 0; k < 3; ++k) {
            if (launched[k] < 0 && (hud().side(0).crowns[k].flags & kv::HudSide::Launched) != 0) {
                launched[k] = frame;
            }
        }
    }
    EXPECT_EQ(launched[0], 0);
    // 0.5 s of cooldown falling at 0.8 per second: 0.625 s.
    EXPECT_NEAR((launched[1] - launched[0]) * dt, 0.625f, 1.5f * dt);
    EXPECT_NEAR((launched[2] - launched[1]) * dt, 0.625f, 1.5f * dt);
    for (const kv::HudSide::Crown& c : hud().side(0).crowns) {
        EXPECT_NE(c.flags & kv::HudSide::Finished, 0);
    }
    EXPECT_EQ(kv::IngameHud::opponentCrowns, 3);
    EXPECT_EQ(kv::IngameHud::ownCrowns, 0);
    EXPECT_EQ(textOf(hud().side(0).crownText), "3");
    EXPECT_EQ(soundCount(196), 6) << "a launch and an arrival each";
    int32_t result[2] = {-1, -1};
    screen->fillAiBattleResult(result);
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(result[1], 3);
}

TEST_F(FightHudFixture, AReconnectShowsEarnedCrownsWithoutFlights)
{
    battle.match.teams[0].score = 2;
    battle.match.teams[1].score = 1;
    hud().start(battle.match, false, false, 0.0f);
    sounds.clear();
    for (int frame = 0; frame < 120; ++frame) {
        hud().update(battle.match, 1.0f / 60.0f);
    }
    EXPECT_EQ(soundCount(196), 0);
    EXPECT_EQ(textOf(hud().side(1).crownText), "2");
    EXPECT_EQ(textOf(hud().side(0).crownText), "1");
    EXPECT_EQ(kv::IngameHud::ownCrowns, 2);
    EXPECT_TRUE(kv::fightui::hidden(hud().side(1).crowns[0].node));
}

TEST_F(FightHudFixture, PanelsHideLevelsWhenLevelsAreEqualised)
{
    battle.match.players[1].display.name.clear();
    for (bool equalised : {false, true}) {
        hud().updateLevelTexts(battle.match, equalised);
        f::UINode* opponent = screen->node("OPPONENT_DATA");
        f::UINode* name = kv::fightui::find(opponent, "NODE0");
        EXPECT_EQ(textOf(kv::fightui::find(name, "TEXT")), "Player");
        const f::UINode* level = kv::fightui::find(kv::fightui::find(screen->node("PLAYER_DATA"), "NODE0"), "LEVELTXT");
        EXPECT_EQ(kv::fightui::hidden(level), equalised);
    }
}

TEST_F(FightHudFixture, UnitOverlaysShowHealthAndLevelBySide)
{
    runUntilPlayable();
    for (int i = 0; i < 900 && battle.match.units->units().size() < 2; ++i) {
        frames(1);
    }
    ASSERT_FALSE(battle.match.units->units().empty()) << "the opponent dropped units";
    kv::GameObject* unit = battle.match.units->units().front();
    const int32_t maximum = kv::BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_health;
    unit->health = maximum / 2;
    unit->side = static_cast<int8_t>(battle.match.localPlayer);
    const std::vector<kv::UnitOverlay> overlays = hud().drawUnitOverlays(battle.match);
    ASSERT_FALSE(overlays.empty());
    const kv::UnitOverlay& o = overlays.front();
    EXPECT_TRUE(o.bar);
    EXPECT_NEAR(o.fill, 0.5f, 1e-3f);
    EXPECT_EQ(o.fillFrame, 429);
    EXPECT_EQ(o.frameFrame, 396);
    EXPECT_EQ(o.badgeFrame, 435);
    EXPECT_EQ(o.digitFrame, kv::hudLevelDigitFrame(unit->level));
    unit->health = maximum;
    unit->side = static_cast<int8_t>(1 - battle.match.localPlayer);
    const kv::UnitOverlay& full = hud().drawUnitOverlays(battle.match).front();
    EXPECT_FALSE(full.bar) << "full health shows the badge only";
    EXPECT_EQ(full.badgeFrame, 433);
}

// A hit makes the unit's bar flash white and the flash fades by 0.04 a
// drawing; a unit that heals does not flash. The battle is not touched.
TEST_F(FightHudFixture, AUnitsBarFlashesWhenItIsHitAndFades)
{
    kv::GameObject* unit = firstUnit();
    ASSERT_NE(unit, nullptr);
    const int32_t maximum = kv::BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_health;
    unit->health = maximum * 3 / 4;
    for (int i = 0; i < 30; ++i) {
        overlayOf(unit);
    }
    EXPECT_NEAR(overlayOf(unit).flash, 0.0f, 1e-6f) << "no change, no flash";
    unit->health = maximum / 2;
    EXPECT_NEAR(overlayOf(unit).flash, 0.96f, 1e-4f) << "the hit";
    EXPECT_NEAR(overlayOf(unit).flash, 0.92f, 1e-4f);
    EXPECT_EQ(unit->health, maximum / 2);
    for (int i = 0; i < 30; ++i) {
        overlayOf(unit);
    }
    EXPECT_NEAR(overlayOf(unit).flash, 0.0f, 1e-6f) << "faded, never below 0";
    unit->health = maximum * 3 / 4;
    EXPECT_NEAR(overlayOf(unit).flash, 0.0f, 1e-6f) << "healing does not flash";
}

// A unit flung past the field's edge keeps its overlay near the field
// (pulled back, the further out the less), above the ground; a unit whose
// flags keep it where it is (0x200) is not pulled and shows its badge only.
TEST_F(FightHudFixture, OverlaysOfUnitsPastTheFieldEdgeStayNearIt)
{
    kv::GameObject* unit = firstUnit();
    ASSERT_NE(unit, nullptr);
    const int32_t maximum = kv::BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_health;
    unit->health = maximum / 2;
    // Come to rest in the field (a launched unit is not pulled until then).
    unit->flags &= ~0x200u;
    const float right = static_cast<float>(static_cast<int32_t>(battle.match.world->settings().words[15])) / 65536.0f;
    const float left = static_cast<float>(static_cast<int32_t>(battle.match.world->settings().words[14])) / 65536.0f;
    const float ground = static_cast<float>(battle.match.groundTop) / 65536.0f;
    const float raise = 0.8f * unit->transform.scale[0] + kv::BattleConfig::getUnit(unit->unitType).m_uiHealthBarOffset;
    const auto overlay = [&]() {
        const kv::UnitOverlay o = overlayOf(unit);
        EXPECT_EQ(o.unit, unit) << "no overlay";
        return o;
    };
    struct Case {
        float x;         // the unit's x
        float expected;  // the overlay's x
    };
    const Case cases[] = {
        {right, right},                                     // inside: stays
        {right + 1.0f + 0.25f, right + 1.0f + 0.29730178f}, // 0.25^0.875
        {right + 1.0f + 1.0f, right + 2.0f},
        {right + 1.0f + 4.0f, right + 3.0f},                 // the square root
        {left - 1.0f - 9.0f, left - 4.0f},
    };
    for (const Case& c : cases) {
        unit->transform.position[0] = c.x;
        unit->transform.position[1] = ground - 5.0f;
        const kv::UnitOverlay o = overlay();
        EXPECT_NEAR(o.anchor[0], c.expected, 1e-4f) << c.x;
        EXPECT_NEAR(o.anchor[1], ground + raise, 1e-4f) << "back above the ground";
        EXPECT_TRUE(o.bar);
    }
    // Still flying from its launch (state 0x200): left where it is.
    unit->flags |= 0x200u;
    unit->transform.position[0] = right + 5.0f;
    const kv::UnitOverlay flying = overlay();
    EXPECT_NEAR(flying.anchor[0], right + 5.0f, 1e-4f) << "not pulled";
    EXPECT_TRUE(flying.bar);
    unit->flags &= ~0x200u;
    // A slippery unit (state 0x800) keeps its overlay.
    unit->flags |= 0x800u;
    EXPECT_TRUE(overlay().bar);
    unit->flags &= ~0x800u;
    // The second flag word: 0x200 the badge only, 0x800 no overlay at all.
    unit->levelFlags |= 0x200u;
    EXPECT_FALSE(overlay().bar) << "the badge only";
    unit->levelFlags = static_cast<uint16_t>((unit->levelFlags & ~0x200u) | 0x800u);
    const std::vector<kv::UnitOverlay>& none = hud().drawUnitOverlays(battle.match);
    EXPECT_TRUE(std::none_of(none.begin(), none.end(), [&](const kv::UnitOverlay& o) { return o.unit == unit; }));
    unit->levelFlags = static_cast<uint16_t>(unit->levelFlags & ~0x800u);
}

// The critical bar empties towards the field's middle and, while the
// team's health shows after a hit, it and its background pulse additively.
TEST_F(FightHudFixture, TheCriticalBarIsShiftedAndPulsesWhileTheHealthShows)
{
    hud().start(battle.match, false, false, 0.0f);
    const int32_t other = battle.match.localPlayer >= 0 ? (battle.match.localPlayer & 1) ^ 1 : 1;
    kv::MatchTeam& team = battle.match.teams[other];
    const kv::HudSide& record = hud().side(1);
    ASSERT_NE(record.barCrit, nullptr);
    ASSERT_GT(record.fullCritWidth, 0.0f);
    // Half a pulse after the hit: at its peak.
    team.heatTick = battle.match.tick - 17;
    for (int i = 0; i < 40; ++i) {
        hud().renderHealth(battle.match, 1);
    }
    ASSERT_GT(record.critWidth, 4.5f);
    EXPECT_NEAR(record.barCrit->x, record.critX + (record.fullCritWidth - record.critWidth) * 0.5f, 1e-3f);
    const float peak = kv::criticalPulse(17);
    EXPECT_NEAR(peak, 0.4f, 1e-3f);
    for (const f::UINode* n : {record.barCrit, record.bgCrit}) {
        ASSERT_NE(n, nullptr);
        EXPECT_NE(n->flags & 0x400u, 0u);
        // The sample's background is a sprite (the bar a plain filler).
        if (const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(n)) {
            EXPECT_NEAR(sprite->effectColour[0], peak, 1e-4f);
            EXPECT_EQ(sprite->effectColour[3], 0.0f);
        }
    }
    ASSERT_NE(dynamic_cast<const f::UINodeItemSprite*>(record.bgCrit), nullptr);
    EXPECT_NEAR(kv::criticalPulse(0), 0.0f, 1e-6f) << "dark at the hit";
    // Long after the hit the display is off: no pulse.
    team.heatTick = battle.match.tick - 4000;
    hud().renderHealth(battle.match, 1);
    EXPECT_EQ(record.barCrit->flags & 0x400u, 0u);
    EXPECT_EQ(record.bgCrit->flags & 0x400u, 0u);
}

}  // namespace

namespace {

TEST_F(FightScreenFixture, ThePartnerPanelShowsTheTeammatesHandAndAim)
{
    startLocalBattle();
    frames(2);
    kv::Match& m = battle.match;
    m.settings.playerCount = 4;
    kv::MatchPlayer& mate = m.players[(m.localPlayer + 2) & 3];
    const int32_t hand[4] = {3, -1, 5, -1003};
    std::copy(hand, hand + 4, mate.deck.hand);
    screen->setTeammateAimCard(5);
    for (int i = 0; i < 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "TM_CARD%d", i);
        const f::UINode* card = kv::fightui::find(screen->node("TM_CARDS"), name);
        std::snprintf(name, sizeof name, "SELECTION%d", i);
        const f::UINode* selection = kv::fightui::find(screen->node("TM_CARDS"), name);
        EXPECT_EQ(kv::fightui::frameOf(card), hand[i] >= 0 ? hand[i] : kv::StateProtoFootball::NoCardFrame) << i;
        EXPECT_EQ(!kv::fightui::hidden(selection), i == 2) << "only the aimed card is framed";
    }
    m.settings.playerCount = 2;
}

}  // namespace

namespace {

// The sample rules with the mana block changed.
bool loadFightRulesWithMana(int32_t slots, int32_t addPerTick)
{
    uint32_t length = 0;
    std::string error;
    uint8_t* text = f::ResourcePack::readWhole("/logic/settings.json", 4, 0, length, error);
    if (text == nullptr) {
        return false;
    }
    Json::Value rules;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* chars = reinterpret_cast<const char*>(text);
    const bool parsed = reader->parse(chars, chars + length, &rules, &error);
    delete[] text;
    if (!parsed) {
        return false;
    }
    bool changed = false;
    for (Json::Value& block : rules) {
        if (block.isObject() && block.isMember("Mana")) {
            block["Mana"]["Slots"] = slots;
            block["Mana"]["AddPerTick"] = addPerTick;
            changed = true;
        }
    }
    const std::string written = Json::writeString(Json::StreamWriterBuilder(), rules);
    return changed && kv::BattleConfig::load(written.data(), static_cast<int32_t>(written.size()));
}

TEST_F(FightScreenFixture, RulesWithoutManaSlotsOrRateNeverDivideByZero)
{
    startLocalBattle();
    runUntilPlayable();
    tapCard(0);
    const int32_t card = me().deck.hand[0];
    struct Case {
        int32_t slots;
        int32_t addPerTick;
    };
    for (const Case c : {Case{10, 0}, Case{0, 5}, Case{0, 0}}) {
        ASSERT_TRUE(loadFightRulesWithMana(c.slots, c.addPerTick)) << c.slots << " " << c.addPerTick;
        const int32_t cost = kv::MatchPlayer::unitManaCost(card);
        me().mana = cost - 1;
        // Below the cost with no rate to wait on: not affordable, no wait.
        EXPECT_EQ(screen->getSelectedCardAffordability(), 0) << c.slots << " " << c.addPerTick;
        sling.clearCalls();
        slingDrag(3);
        EXPECT_TRUE(screen->pendingPlays().empty());
        EXPECT_EQ(sling.calls().back(), "release 0 0");
        frames(2);
        if (c.slots == 0) {
            EXPECT_EQ(textOf(screen->node("MANACOUNT")), "0") << "no slots: an empty bar";
        }
        tapCard(0);
    }
}

}  // namespace
