// The tutorial bubble over the battle screen of a local battle, through the
// application object's frames on the dummy platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/MainApp.h"
#include "app/fight/FightNodes.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"
#include "battle/match/MatchPlayer.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "foundation/text/String.h"
#include "screens/ToastQueue.h"
#include "support/app/BattleScreenFixture.h"
#include "visual/world/BattleViewState.h"

namespace {

using kv::StateGameTutorialBubble;
using kv::fightui::hidden;
using kv::fightui::textOf;

TEST(TutorialHintTable, EachPairGetsItsSettingsAndOthersNone)
{
    struct Case {
        int32_t category, step, pages, firstText, popup, motion, dismiss, touchMode, idleWorld, hubTab, dim, below,
            cardTaps;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 1, 0, 150, 0, 0, -1, 0, -1, -1},   {1, 2, 0, 0, 2, 1, -1, 2, 0, -1, 0, -1, 1},
        {1, 4, 0, 0, 2, 3, -2, 1, 0, -1, 0, -1, 0},     {1, 10, 1, 7, 0, 0, 0, 0, 1, -1, 0, -1, -1},
        {4, 20, 0, 0, 2, 1, -1, 2, 0, 1, 1, 1, -1},     {5, 24, 0, 1, 2, 1, -1, 2, 0, -1, 0, 1, -1},
        {10, 30, 1, 4, 3, 6, 0, 1, 0, -1, 0, 45, -1},   {30, 55, 4, 0, 3, 2, 0, 0, 0, -1, 0, -1, -1},
        {100, 9, 3, 5, 0, 0, 0, 0, 0, -1, 0, -1, -1},   {200, 68, 1, 0, 2, 4, -1, 1, 0, -1, 0, 3, -1},
    };
    for (const Case& c : cases) {
        kv::TutorialHint hint;
        int32_t taps = 7;
        ASSERT_TRUE(kv::configureTutorialHint(hint, c.category, c.step, &taps)) << c.category << "/" << c.step;
        const int32_t got[] = {hint.pages, hint.firstText, hint.popup, hint.motion, hint.dismiss, hint.touchMode,
                               hint.idleWorld, hint.hubTab, hint.dim, hint.below, taps};
        const int32_t want[] = {c.pages, c.firstText, c.popup, c.motion, c.dismiss, c.touchMode,
                                c.idleWorld, c.hubTab, c.dim, c.below, c.cardTaps};
        for (size_t i = 0; i < sizeof got / sizeof got[0]; ++i) {
            EXPECT_EQ(got[i], want[i]) << c.category << "/" << c.step << " field " << i;
        }
    }
    // Every row is a distinct pair; a pair outside the table resets to nothing.
    int32_t count = 0;
    const kv::TutorialHintRow* rows = kv::tutorialHintRows(count);
    EXPECT_EQ(count, 69);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            EXPECT_FALSE(rows[i].category == rows[j].category && rows[i].step == rows[j].step) << i << " " << j;
        }
    }
    kv::TutorialHint hint;
    hint.pages = 5;
    EXPECT_FALSE(kv::configureTutorialHint(hint, 1, 3));
    EXPECT_EQ(hint.pages, 0);
    EXPECT_EQ(hint.popup, 0);
    EXPECT_EQ(hint.below, -1);
    EXPECT_EQ(hint.touchMode, 0);
}

class TutorialBubbleFixture : public apptest::BattleScreenFixture<> {
protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        startLocalBattle();
        frames(5);
    }
    void TearDown() override
    {
        StateGameTutorialBubble::setCondition(nullptr);
        BattleScreenFixture::TearDown();
    }
    void open(int32_t category, int32_t step)
    {
        StateGameTutorialBubble::show(category, step);
        f::StateMachine::push(StateGameTutorialBubble::Id, 1);
        ASSERT_EQ(f::StateMachine::topStateId(), StateGameTutorialBubble::Id);
        bubble = kv::tutorialBubbleState();
        ASSERT_NE(bubble, nullptr);
    }
    void tap(int x, int y) { BattleScreenFixture::tap(6, x, y); }
    bool isOpen() const { return f::StateMachine::findInStack(StateGameTutorialBubble::Id) >= 0; }
    static bool closing() { return StateGameTutorialBubble::getHint().closing != 0; }
    // A closing hint slides or fades out, then leaves the stack: the frames that took.
    int framesUntilClosed(int most = 60)
    {
        int n = 0;
        while (isOpen() && n < most) {
            frames(1);
            ++n;
        }
        return n;
    }

    StateGameTutorialBubble* bubble = nullptr;
};

TEST_F(TutorialBubbleFixture, PagesAdvanceOnTapsWithTheTextAtFrameTwentyAndTheBubbleGrowsLeftAndUp)
{
    open(20, 42);  // two pages
    const int32_t tick = battle.match.tick;
    f::UINode* bubbleNode = bubble->node("BUBBLE");
    ASSERT_NE(bubbleNode, nullptr);
    const float right = bubbleNode->x + bubbleNode->w * 0.5f;
    const float bottom = bubbleNode->y + bubbleNode->h * 0.5f;
    frames(20);
    EXPECT_FALSE(bubble->bubbleBoxShown()) << "no text before frame 20";
    frames(1);
    EXPECT_TRUE(bubble->bubbleBoxShown());
    EXPECT_EQ(textOf(kv::fightui::find(bubbleNode, "TEXT")), "Some units beat others.");
    EXPECT_NEAR(bubbleNode->x + bubbleNode->w * 0.5f, right, 1e-3f);
    EXPECT_NEAR(bubbleNode->y + bubbleNode->h * 0.5f, bottom, 1e-3f);
    EXPECT_GE(bubbleNode->w, 190.0f);
    frames(15);
    EXPECT_FLOAT_EQ(bubbleNode->a, 1.0f) << "the text box faded in";
    EXPECT_FALSE(hidden(bubbleNode));
    EXPECT_EQ(battle.match.tick, tick) << "the battle waits behind a hint with no state below";
    tap(600, 300);
    EXPECT_EQ(StateGameTutorialBubble::getHint().page, 1);
    EXPECT_FALSE(bubble->bubbleBoxShown());
    frames(19);
    EXPECT_EQ(textOf(kv::fightui::find(bubbleNode, "TEXT")), "Mix your cards to break through!");
    tap(600, 300);
    EXPECT_TRUE(closing()) << "the last page closes on a tap";
    EXPECT_LT(framesUntilClosed(), 60);
}

// A hint naming no state below holds the battle still (its camera and
// particles go on); one naming the battle screen lets it play. A held
// battle's hint that never closes by itself goes once its ask is met.
TEST_F(TutorialBubbleFixture, AHintWithNoStateBelowHoldsTheBattleStill)
{
    struct Case {
        int32_t category, step;
        bool runs;
    };
    for (const Case c : {Case{1, 0, false}, Case{1, 10, false}, Case{1, 8, true}}) {
        open(c.category, c.step);
        const int32_t tick = battle.match.tick;
        frames(60);
        EXPECT_EQ(battle.match.tick > tick, c.runs) << c.category << "/" << c.step;
        StateGameTutorialBubble::dismissIfOpen();
        framesUntilClosed();
        ASSERT_FALSE(isOpen());
    }
    static bool picked;
    picked = false;
    StateGameTutorialBubble::setCondition([](const kv::TutorialHint&) { return picked; });
    open(1, 2);
    frames(10);
    EXPECT_TRUE(isOpen());
    const int32_t tick = battle.match.tick;
    picked = true;
    frames(1);
    EXPECT_TRUE(closing()) << "the card hint goes once the card is picked";
    framesUntilClosed();
    EXPECT_FALSE(isOpen());
    frames(10);
    EXPECT_GT(battle.match.tick, tick);
}

TEST_F(TutorialBubbleFixture, AHintOutsideTheTableBlocksTapsAndClosesOnTheFirstAfterASecondThird)
{
    open(1, 3);
    EXPECT_EQ(bubble->node("BASE_BUBBLE"), nullptr);
    EXPECT_EQ(bubble->node("BASE_POPUP"), nullptr);
    frames(5);
    tap(600, 300);
    EXPECT_TRUE(isOpen()) << "too early";
    frames(20);
    sling.clearCalls();
    tap(600, 300);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(sling.calls().empty()) << "the tap never reached the battle";
}

TEST_F(TutorialBubbleFixture, DismissCountsFramesAndConditionsCloseTheirHint)
{
    open(1, 1);
    frames(150);
    EXPECT_FALSE(closing());
    frames(2);
    EXPECT_TRUE(closing()) << "dismiss 150 closes after 150 frames";
    framesUntilClosed();
    EXPECT_FALSE(isOpen());

    static bool launched = false;
    StateGameTutorialBubble::setCondition([](const kv::TutorialHint&) { return launched; });
    open(1, 4);
    frames(30);
    EXPECT_TRUE(isOpen());
    launched = true;
    frames(1);
    EXPECT_TRUE(closing()) << "hint 1/4 closes once a launch went out";
}

TEST_F(TutorialBubbleFixture, TouchModeTwoPassesOnlyTapsOnTheTargetCard)
{
    open(1, 2);
    const kv::TutorialHint& hint = StateGameTutorialBubble::getHint();
    ASSERT_NE(hint.target, nullptr) << "the pointer aims at the third card";
    EXPECT_EQ(hint.target, screen->node("CARD_TAP2"));
    EXPECT_NEAR(bubble->targetY(), hint.target->getWorldPosition().y - 70.0f, 1e-3f);
    EXPECT_NE(hint.target->flags & f::UINode::Touchable, 0u) << "card taps on";
    frames(30);
    tap(300, 300);  // off target
    EXPECT_EQ(screen->selectedSlot(), -1);
    const f::Vector3 p = hint.target->getWorldPosition();
    tap(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_EQ(screen->selectedSlot(), 2) << "the tap on the card reached the battle screen";
    EXPECT_TRUE(isOpen()) << "dismiss -1: never by itself";
    // The pointer bounces on the target from above.
    float lowest = -1e9f;
    f::UINode* popup = bubble->node("BASE_POPUP");
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 60; ++i) {
        frames(1);
        lowest = std::max(lowest, popup->y + f::g_screenMetrics.uiHeight * 0.5f);
    }
    EXPECT_NEAR(lowest, bubble->targetY(), 1e-3f);
}

TEST_F(TutorialBubbleFixture, OffTargetTapsOfHubHintsToastAtMostEveryTwoSeconds)
{
    open(2, 13);
    StateGameTutorialBubble::getHint().touchMode = 2;
    frames(30);
    for (int i = 0; i < 5; ++i) {
        tap(1200, 700);
        frames(10);
    }
    EXPECT_EQ(bubble->toastsShown(), 1);
    frames(120);
    tap(1200, 700);
    EXPECT_EQ(bubble->toastsShown(), 2);
    ASSERT_FALSE(kv::ToastQueue::toasts().empty());
    EXPECT_EQ(kv::ToastQueue::toasts().back().text, kv::Localization::getTextByIndex(985).c_str());
}

}  // namespace

namespace {

TEST_F(TutorialBubbleFixture, TheModesOpenAndDismissHintsThroughTheScreensSeam)
{
    kv::ModeScreen& seam = screen->modeScreen();
    seam.showBubble(100, 2);
    EXPECT_TRUE(seam.isBubbleOpen());
    EXPECT_EQ(StateGameTutorialBubble::getHint().firstText, 2);
    seam.dismissBubble();
    framesUntilClosed();
    EXPECT_FALSE(seam.isBubbleOpen());
    seam.showCardTapHints(false);
    EXPECT_EQ(screen->node("CARD_TAP1")->flags & f::UINode::Touchable, 0u);
    seam.showCardTapHints(true);
    EXPECT_NE(screen->node("CARD_TAP1")->flags & f::UINode::Touchable, 0u);
}

}  // namespace

#include "foundation/system/AppError.h"

namespace {

std::vector<std::string> g_bubbleReports;
void collectBubbleReport(int, const char* text, void*) { g_bubbleReports.emplace_back(text != nullptr ? text : ""); }
// The reports that hold every one of the parts.
int bubbleReportsWith(const char* a, const char* b)
{
    int n = 0;
    for (const std::string& r : g_bubbleReports) {
        n += r.find(a) != std::string::npos && r.find(b) != std::string::npos ? 1 : 0;
    }
    return n;
}

// A pointer layout that cannot be read and a target node the screen lacks
// are reported; the hint goes on without its pointer (or at the fallback
// point) and takes taps as usual.
TEST_F(TutorialBubbleFixture, AMissingPointerLayoutOrTargetIsReportedAndTheHintGoesOn)
{
    g_bubbleReports.clear();
    f::AppError::instance().setObserver(&collectBubbleReport, nullptr);
    // A pointer layout number with no file behind it.
    StateGameTutorialBubble::show(1, 1);
    StateGameTutorialBubble::getHint().popup = 9;
    f::StateMachine::push(StateGameTutorialBubble::Id, 1);
    bubble = kv::tutorialBubbleState();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->node("BASE_POPUP"), nullptr);
    frames(160);  // dismiss 150 still closes it
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(bubbleReportsWith("tutorial hint without its pointer", "tut_popinfo_9.txt"), 1);
    // The card target renamed away: the pointer goes to the fallback point.
    g_bubbleReports.clear();
    f::UINode* card = kv::fightui::find(screen->root(), "CARD_TAP2");
    ASSERT_NE(card, nullptr);
    card->setName("CARD_TAPX");
    open(1, 2);
    EXPECT_EQ(StateGameTutorialBubble::getHint().target, nullptr);
    f::UINode* popup = bubble->node("BASE_POPUP");
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->x + f::g_screenMetrics.uiWidth * 0.5f, 100.0f);
    frames(30);
    tap(100, 100);  // on the fallback point: passes, without a node to ask
    frames(5);
    EXPECT_EQ(bubbleReportsWith("tutorial hint target missing", "CARD_TAP2"), 1);
    card->setName("CARD_TAP2");
    f::AppError::instance().setObserver(nullptr, nullptr);
}

}  // namespace

namespace {

// The aim hints point next to the local sling's launch point: 1/4 and 1/7
// at the same place, 10/31 90 units higher; never the fallback corner.
TEST_F(TutorialBubbleFixture, TheAimHintsPointAtTheSling)
{
    float at[3][2];
    const std::pair<int32_t, int32_t> hints[] = {{1, 4}, {1, 7}, {10, 31}};
    for (int i = 0; i < 3; ++i) {
        open(hints[i].first, hints[i].second);
        at[i][0] = bubble->targetX();
        at[i][1] = bubble->targetY();
        EXPECT_FALSE(at[i][0] == 100.0f && at[i][1] == 100.0f) << i;
        EXPECT_GE(at[i][0], 0.0f) << i;
        EXPECT_LE(at[i][0], f::g_screenMetrics.uiWidth + 40.0f) << i;
        EXPECT_GE(at[i][1], -120.0f) << i;
        EXPECT_LE(at[i][1], f::g_screenMetrics.uiHeight) << i;
        f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);
    }
    EXPECT_FLOAT_EQ(at[0][0], at[1][0]);
    EXPECT_FLOAT_EQ(at[0][1], at[1][1]);
    EXPECT_FLOAT_EQ(at[2][0], at[0][0]);
    EXPECT_FLOAT_EQ(at[2][1], at[0][1] - 90.0f);
}

// Opening a hint reports its state to analytics; the objective panel's hint
// points up at it from below (its pointer turned half a turn), the others
// keep their pointer as laid out.
TEST_F(TutorialBubbleFixture, TheObjectiveHintPointsUpAtThePanelAndHintsAreReported)
{
    kvtest::RecordingAnalyticsSink analytics;
    kv::Analytics::setSink(&analytics);
    open(10, 29);
    const f::UINode* pointer = bubble->node("BASE_POPUP");
    ASSERT_NE(pointer, nullptr);
    const float laidOut = pointer->rotation;
    f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);
    open(30, 55);
    pointer = bubble->node("BASE_POPUP");
    ASSERT_NE(pointer, nullptr);
    EXPECT_NEAR(pointer->rotation, laidOut + 3.14159265f, 1e-5f);
    f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);
    kv::Analytics::setSink(nullptr);
    const std::vector<std::string> states = analytics.texts(kv::AnalyticsService::CrashReporter, "key", "value");
    EXPECT_EQ(std::count(states.begin(), states.end(), "State Tutorial Bubble"), 2);
}

}  // namespace

namespace {

// The bubble slides up from below the screen while the dark veil deepens
// with it; closing slides it back down before the state goes, and a second
// close while it hides does nothing.
TEST_F(TutorialBubbleFixture, TheBubbleSlidesInUnderADeepeningVeilAndSlidesOutBeforeItGoes)
{
    open(20, 42);  // a bubble over a dark veil
    f::UINode* base = bubble->node("BASE_BUBBLE");
    ASSERT_NE(base, nullptr);
    const float screenBottom = f::g_screenMetrics.uiHeight;
    std::vector<float> ys{base->getWorldPosition().y};
    std::vector<float> veils{bubble->veilAlpha()};
    for (int i = 0; i < 30; ++i) {
        frames(1);
        ys.push_back(base->getWorldPosition().y);
        veils.push_back(bubble->veilAlpha());
    }
    const float rest = ys.back();
    EXPECT_GT(ys.front() - base->h * 0.5f, screenBottom) << "it starts below the bottom edge";
    EXPECT_LT(rest, screenBottom);
    EXPECT_TRUE(ys[3] < ys.front() && ys[3] > rest) << "a frame mid-slide";
    for (size_t i = 1; i < ys.size(); ++i) {
        EXPECT_LE(ys[i], ys[i - 1] + 1e-3f) << i;
        EXPECT_GE(veils[i], veils[i - 1] - 1e-6f) << i;
    }
    EXPECT_FLOAT_EQ(veils.front(), 0.0f);
    EXPECT_TRUE(veils[3] > 0.0f && veils[3] < 0.4f);
    EXPECT_FLOAT_EQ(veils.back(), 0.4f);

    EXPECT_TRUE(StateGameTutorialBubble::close());
    EXPECT_FALSE(StateGameTutorialBubble::close()) << "already hiding";
    frames(2);
    ASSERT_TRUE(isOpen());
    EXPECT_GT(base->getWorldPosition().y, rest) << "on its way down";
    EXPECT_LT(bubble->veilAlpha(), 0.4f);
    EXPECT_LT(framesUntilClosed(), 40);
}

// The pointer fades in where it points, and fades out on close.
TEST_F(TutorialBubbleFixture, ThePointerFadesInAndOut)
{
    open(1, 2);
    f::UINode* popup = bubble->node("BASE_POPUP");
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->a, 0.0f);
    frames(2);
    EXPECT_TRUE(popup->a > 0.0f && popup->a < 1.0f) << popup->a;
    frames(30);
    EXPECT_FLOAT_EQ(popup->a, 1.0f);
    EXPECT_TRUE(StateGameTutorialBubble::close());
    frames(2);
    ASSERT_TRUE(isOpen());
    EXPECT_LT(popup->a, 1.0f);
    EXPECT_LT(framesUntilClosed(), 40);
}

// Motion 6: the pointer rides the end of the filled mana, 38 units above
// the bar, and moves with the mana.
TEST_F(TutorialBubbleFixture, TheManaHintFollowsTheFilledMana)
{
    open(10, 30);
    f::UINode* popup = bubble->node("BASE_POPUP");
    ASSERT_NE(popup, nullptr);
    const int32_t total = kv::BattleConfig::getManaTotal();
    kv::MatchPlayer& own = battle.match.players[battle.match.localPlayer];
    float seen[2];
    float width = 0.0f;
    for (int i = 0; i < 2; ++i) {
        own.mana = i == 0 ? 0 : total;
        frames(3);
        // The bar comes in with the hand: where it is now.
        float left = 0.0f;
        float barY = 0.0f;
        ASSERT_TRUE(screen->manaBarSpan(left, barY, width));
        ASSERT_GT(width, 0.0f);
        const float share = static_cast<float>(std::clamp(own.mana, 0, total)) / static_cast<float>(total);
        const float x = popup->x + f::g_screenMetrics.uiWidth * 0.5f;
        const float y = popup->y + f::g_screenMetrics.uiHeight * 0.5f;
        EXPECT_NEAR(x, left - 3.0f + share * width, 1e-2f) << i;
        EXPECT_NEAR(bubble->targetY(), barY - 38.0f, 1e-2f) << i;
        EXPECT_LE(y, bubble->targetY() + 1e-3f) << i;
        EXPECT_GE(y, bubble->targetY() - 12.0f) << i;
        seen[i] = x;
    }
    EXPECT_GT(seen[1] - seen[0], width * 0.9f);
}

// Motion 1 of the card hints: every third bounce the pointer moves on to
// the next card of the hand (after the third, the fourth, then the first).
TEST_F(TutorialBubbleFixture, TheCardHintWalksTheHandEveryThirdBounce)
{
    open(1, 8);
    struct Seen {
        float x, y;
        f::Vector3 cards[2];  // "CARD3" and "CARD0" in that frame
    };
    const f::UINode* cards[2] = {screen->node("CARD3"), screen->node("CARD0")};
    ASSERT_NE(cards[0], nullptr);
    ASSERT_NE(cards[1], nullptr);
    std::vector<Seen> targets{{bubble->targetX(), bubble->targetY(), {}}};
    for (int i = 0; i < 400 && targets.size() < 3; ++i) {
        frames(1);
        if (bubble->targetX() != targets.back().x || bubble->targetY() != targets.back().y) {
            targets.push_back({bubble->targetX(), bubble->targetY(),
                               {cards[0]->getWorldPosition(), cards[1]->getWorldPosition()}});
        }
    }
    ASSERT_EQ(targets.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const f::Vector3& p = targets[1 + i].cards[i];
        EXPECT_NEAR(targets[1 + i].x, p.x, 1e-3f) << i;
        EXPECT_NEAR(targets[1 + i].y, p.y - 70.0f, 1e-3f) << i;
    }
    f::UINode* popup = bubble->node("BASE_POPUP");
    ASSERT_NE(popup, nullptr);
    EXPECT_NEAR(popup->x + f::g_screenMetrics.uiWidth * 0.5f, targets.back().x, 1e-3f) << "the pointer went along";
}

// The first battle's aim hint swipes back from its target at the target's
// height, then 100 above, then 100 below, in turn; the story hint's swipe to
// the right starts 200 left of its target, 250 left of the centre.
TEST_F(TutorialBubbleFixture, TheSwipeHintsStartWhereTheirTableSays)
{
    const float half[2] = {f::g_screenMetrics.uiWidth * 0.5f, f::g_screenMetrics.uiHeight * 0.5f};
    open(1, 4);
    f::UINode* popup = bubble->node("BASE_POPUP");
    ASSERT_NE(popup, nullptr);
    std::vector<float> starts;
    float lastX = popup->x + half[0];
    for (int i = 0; i < 600 && starts.size() < 4; ++i) {
        frames(1);
        const float x = popup->x + half[0];
        if (std::fabs(x - bubble->targetX()) < 1e-3f && lastX < bubble->targetX() - 100.0f) {
            starts.push_back(popup->y + half[1] - bubble->targetY());
        }
        lastX = x;
    }
    ASSERT_EQ(starts.size(), 4u);
    const float rows[4] = {0.0f, -100.0f, 100.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(starts[i], rows[i], 1e-3f) << i;
    }
    f::StateMachine::removeFromStack(StateGameTutorialBubble::Id, true);

    open(200, 68);
    popup = bubble->node("BASE_POPUP");
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(bubble->targetX(), half[0] - 250.0f);
    EXPECT_FLOAT_EQ(popup->x + half[0], half[0] - 450.0f);
}

}  // namespace

