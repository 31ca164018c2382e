// Toasts as the application draws them: the hub's refusal over the hub, and
// a battle's floating numbers (merged per hit series) over the battle frame.
#include "AppFrameFixture.h"

#include "app/states/AppScreenServices.h"
#include "app/visual/AppVisuals.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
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

}  // namespace
