// Toasts as the application draws them: the hub's refusal over the hub, and
// a battle's floating numbers (merged per hit series) over the battle frame.
#include "AppFrameFixture.h"

#include "app/states/AppScreenServices.h"
#include "app/visual/AppVisuals.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "menus/hub/StateMain.h"
#include "screens/ToastQueue.h"
#include "support/gfx/GoldenImage.h"

namespace {

// A home whose deck is too small for a battle.
struct SmallDeckServices : kv::AppScreenServices {
    bool hasHome() override { return true; }
    bool tutorialComplete() override { return true; }
    int32_t deckCardCount() override { return 5; }
};

class ToastOverlay : public apptest::AppFrameFixture {
protected:
    void TearDown() override
    {
        kv::setScreenServices(&kv::appScreenServices());
        AppFrameFixture::TearDown();
    }
};

TEST_F(ToastOverlay, TheHubsRefusalIsDrawnOverTheHub)
{
    startApp(0);
    ASSERT_TRUE(kv::ToastQueue::active()) << "made at start-up";
    SmallDeckServices home;
    kv::setScreenServices(&home);
    f::StateMachine::replace(kv::StateIdMain);
    frames(30);
    kv::StateMain::instance()->requestBattle(0);
    ASSERT_EQ(kv::ToastQueue::toasts().size(), 1u);
    EXPECT_EQ(kv::ToastQueue::toasts().back().text, kv::Localization::getTextByIndex(1784).c_str());
    frames(30);  // half a second: settled after its pop
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/hub_toast.png", {3, 0.003}));
    frames(120);
    EXPECT_TRUE(kv::ToastQueue::toasts().empty()) << "gone after its 2 s";
}

TEST_F(ToastOverlay, ABattlesNumbersMergeAndDrawOverTheBattle)
{
    startApp(0);
    startLocalBattle(11);
    runToTick(600);
    // Two hits of one series: the second merges into the first's toast.
    kv::BattleWorldSinks::FloatingNumber hit;
    hit.side = 1;
    hit.amount = 40;
    hit.bonus = 2;
    hit.reference = 100;
    hit.position[0] = 5;
    const int32_t id = kv::appWorldSinks().floatingNumber(hit);
    ASSERT_GE(id, 0);
    frame();
    hit.previous = id;
    hit.amount = 25;
    hit.bonus = 3;
    EXPECT_EQ(kv::appWorldSinks().floatingNumber(hit), id);
    ASSERT_EQ(kv::ToastQueue::toasts().size(), 1u);
    EXPECT_EQ(kv::ToastQueue::toasts().back().text, "65");
    EXPECT_EQ(kv::ToastQueue::toasts().back().second, "+5");
    // A battle note (text 977 of the language pack) beside it.
    kv::BattleWorldSinks::Toast note;
    note.style = 6;
    note.text = "#977";
    kv::appWorldSinks().toast(note);
    EXPECT_EQ(kv::ToastQueue::toasts().back().text, kv::Localization::getTextByIndex(977).c_str());
    frames(10);
    // The battle frame's own tolerance: its sling bands differ by a pixel
    // between optimisation levels.
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/battle_numbers.png", {8, 0.01}));
}

// The sling's notes reach the toast queue in the game: a launch labels its
// card's cost at the sling (style 4, the label's icon 183), and a card that
// cannot be paid for says so as a short orange battle note (style 6).
TEST_F(ToastOverlay, TheSlingLabelsALaunchsCostAndSaysWhenACardCannotBePaid)
{
    startApp(0);
    kv::Match& m = m_battle.match;
    startLocalBattle(5);
    runToTick(400);
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateProtoFootball::Id);
    const int32_t local = m.localPlayer;
    const int32_t card = m.players[local].deck.hand[0];
    const auto gesture = [&] {
        m_app->touchBegan(3, 276, 62, 1.0f);
        m_app->touchEnded(3, 276, 62);
        m_app->touchBegan(4, 100, 90, 1.0f);
        m_app->touchMoved(4, 80, 100, -20, 10, 1.0f);
        m_app->touchEnded(4, 60, 110);
    };
    m.players[local].mana = 0;
    m.players[local].manaCommitted = 0;
    gesture();
    ASSERT_FALSE(kv::ToastQueue::toasts().empty());
    const kv::Toast& note = kv::ToastQueue::toasts().back();
    EXPECT_EQ(note.style, 6);
    EXPECT_EQ(note.text, kv::Localization::getTextByIndex(557).c_str());
    EXPECT_FLOAT_EQ(note.duration, 1.5f);
    EXPECT_NEAR(note.colour.g, 0.49f, 1e-6f);
    frames(120);  // the note has run out
    m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(card);
    const size_t before = kv::ToastQueue::toasts().size();
    gesture();
    ASSERT_EQ(kv::ToastQueue::toasts().size(), before + 1);
    const kv::Toast& label = kv::ToastQueue::toasts().back();
    EXPECT_EQ(label.style, 4);
    EXPECT_EQ(label.icon, 183);
    EXPECT_EQ(label.text, "-" + std::to_string(kv::BattleConfig::getUnit(card).m_manaCostSlots));
}

}  // namespace
