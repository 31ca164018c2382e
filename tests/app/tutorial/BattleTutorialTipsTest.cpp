// The tutorial battles' tips on the battle screen: the modes' pointer
// layouts load through the screen's seam, and the tips show at a card slot
// and a field point, follow a move, and go when dismissed or cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/MainApp.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/BattleTutorialTips.h"
#include "battle/match/Challenge.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "screens/ToolTip.h"
#include "support/ModeBattle.h"
#include "support/app/BattleScreenFixture.h"
#include "visual/world/BattleViewState.h"

namespace {

// Puts tips on a live battle screen through the screen's mode seam and follows them by the handles
// showTip returns. Layouts have to be loaded first, because a tip is made from a named pointer in
// them. The seam is what a challenge would call, while the shared tips object lets the test look
// at the node behind a handle. Clearing the layouts ends the remaining tips as well.
class TutorialTipsFixture : public apptest::BattleScreenFixture<> {
protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so without this
        // check the battle would start on a half-built screen.
        if (HasFatalFailure()) {
            return;
        }
        startLocalBattle();
        updates(5);
    }
    void TearDown() override
    {
        // The tips object outlives a single test and its tips are children of the screen's root,
        // so they are cleared while that screen still exists.
        kv::battleTutorialTips().clear();
        BattleScreenFixture::TearDown();
    }
};

TEST_F(TutorialTipsFixture, TipsShowAtTheirAnchorsUnderHandlesAndGoWhenDismissed)
{
    kv::ModeScreen& seam = screen->modeScreen();
    // The layouts the first tutorial challenge binds.
    const char* const layouts[] = {"/ui/menu/tutorial/tut_popinfo_1.txt", "/ui/menu/tutorial/tut_pointer_hand.txt",
                                   "/ui/menu/tutorial/tut_pointer_target.txt"};
    seam.loadTutorialLayouts(layouts, 3);
    kv::ModeScreen::Tip card;
    card.clone = "POINTER_HAND";
    card.anchor = kv::ModeScreen::TIP_CARD_SLOT;
    card.slot = 1;
    card.offsetY = -80.0f;
    const int32_t onCard = seam.showTip(card);
    // Handles are positive; 0 is the answer when no tip could be made.
    ASSERT_GT(onCard, 0);
    const f::Vector3 slot = screen->slot(1).background->getWorldPosition();
    const kv::UINodeItemToolTip* tip = kv::battleTutorialTips().tip(onCard);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getParent(), screen->root()) << "a tooltip of the battle screen";
    EXPECT_TRUE(tip->boxHidden) << "the pointer is its own picture";
    EXPECT_FLOAT_EQ(tip->getWorldPosition().x, slot.x);
    // The offset is added to the slot's position: a slot at y 600 puts the tip at 520.
    EXPECT_FLOAT_EQ(tip->getWorldPosition().y, slot.y - 80.0f);

    kv::ModeScreen::Tip target;
    target.clone = "POINTER_TARGET";
    target.world[0] = 4.0f;
    target.world[1] = 5.0f;
    const int32_t onField = seam.showTip(target);
    ASSERT_GT(onField, 0);
    EXPECT_NE(onField, onCard);
    float expect[2];
    // The expected place comes from the tips' own conversion, so this checks that the tip uses the
    // field point, not that the projection itself is right.
    kv::BattleTutorialTips::fieldToScreen(target.world, expect);
    EXPECT_FLOAT_EQ(kv::battleTutorialTips().tip(onField)->getWorldPosition().x, expect[0]);
    // Only the first coordinate changes, from 4 to -6, which is why comparing x is enough to see
    // the move.
    const float moved[3] = {-6.0f, 5.0f, 0.0f};
    seam.moveTip(onField, moved);
    kv::BattleTutorialTips::fieldToScreen(moved, expect);
    EXPECT_FLOAT_EQ(kv::battleTutorialTips().tip(onField)->getWorldPosition().x, expect[0]);

    kv::ModeScreen::Tip missing;
    missing.clone = "NO_SUCH_POINTER";
    EXPECT_EQ(seam.showTip(missing), 0);

    app.update();
    app.render();  // drawn with the screen, nothing to crash on
    EXPECT_TRUE(seam.tipExists(onCard));
    // Kept to look for its address among the root's children; it is not dereferenced after the
    // dismissal, when the node may be gone.
    const kv::UINodeItemToolTip* cardTip = kv::battleTutorialTips().tip(onCard);
    seam.dismissTip(onCard);
    // The handle ends at once, though the node may stay on the screen while it fades.
    EXPECT_FALSE(seam.tipExists(onCard));
    EXPECT_EQ(kv::battleTutorialTips().tip(onCard), nullptr);
    // Gives the fade at most 30 updates and stops as soon as the node has left the root.
    for (int i = 0; i < 30 && !screen->root()->getChildren().empty() &&
                    std::find(screen->root()->getChildren().begin(), screen->root()->getChildren().end(), cardTip) !=
                        screen->root()->getChildren().end();
         ++i) {
        app.update();
    }
    EXPECT_EQ(std::find(screen->root()->getChildren().begin(), screen->root()->getChildren().end(), cardTip),
              screen->root()->getChildren().end())
        << "it fades out and leaves the screen";
    // Dismissing one tip leaves the other one's handle valid.
    EXPECT_TRUE(seam.tipExists(onField));
    seam.clearTutorialLayouts();
    EXPECT_FALSE(seam.tipExists(onField));
    // The same request got a handle earlier, so the 0 is due to the cleared layouts alone.
    EXPECT_EQ(seam.showTip(card), 0) << "no layouts, no tips";
}

}  // namespace
