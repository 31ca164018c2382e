// The deck guide's hint that points at the first card of the collection
// (the deck step's swap hint), in the game against the local server: its
// pointer follows the card when the collection list moves under it.
#include "support/app/GamePeerFixture.h"

#include <cmath>

#include "app/tutorial/HubGuide.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "engine/ui/UIWidgets.h"
#include "menus/guide/TutorialGuide.h"
#include "menus/hub/StateMain.h"
#include "screens/deck/ScreenDeck.h"

namespace {

using kv::StateGameTutorialBubble;

class DeckCardHintPeer : public gamepeer::GamePeerFixture {
protected:
    DeckCardHintPeer() { m_drawn = true; }
};

TEST_F(DeckCardHintPeer, ThePointerFollowsTheCollectionCardAsTheListMoves)
{
    startAs("guide_deck");
    auto* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    // The deck tab's button, as a player taps it.
    for (int i = 0; i < 120 && f::StateMachine::topStateId() != StateGameTutorialBubble::Id; ++i)
        frame();
    m_app->touchBegan(0, 276, 668, 1.0f);
    frame();
    m_app->touchEnded(0, 276, 668);
    const auto swapHintOpen = [] {
        const kv::TutorialHint& hint = StateGameTutorialBubble::getHint();
        return f::StateMachine::topStateId() == StateGameTutorialBubble::Id && hint.category == 4 &&
               hint.step == 19 && hint.frames > 30;
    };
    ASSERT_TRUE(framesUntil(swapHintOpen)) << StateGameTutorialBubble::getHint().category << "/"
                                           << StateGameTutorialBubble::getHint().step;
    StateGameTutorialBubble* bubble = kv::tutorialBubbleState();
    ASSERT_NE(bubble, nullptr);
    auto* deck = dynamic_cast<kv::ScreenDeck*>(hub->getTabEntry(kv::TutorialGuide::DeckTab).screen);
    ASSERT_NE(deck, nullptr);
    ASSERT_NE(deck->list(), nullptr);

    float first[2];
    ASSERT_TRUE(kv::hubDeckCardPoint(first));
    // The list scrolled by hand: the card moves up; the pointer's target is
    // wherever the card stands at each update.
    deck->list()->scroll += 60.0f;
    float farthest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        f::DeferredCalls::run();
        m_app->update();
        float at[2];
        ASSERT_TRUE(kv::hubDeckCardPoint(at));
        EXPECT_FLOAT_EQ(bubble->targetX(), at[0]) << i;
        EXPECT_FLOAT_EQ(bubble->targetY(), at[1]) << i;
        farthest = std::max(farthest, std::fabs(at[1] - first[1]));
        m_connection->update(f::frameDeltaTime);
        m_app->render();
    }
    EXPECT_GT(farthest, 20.0f) << "the card moved";
}

}  // namespace
