// The frame every popup shares: open, the two closes, dimming, resume.
#include "menus/frame/MenuState.h"

#include "menus/MenuTestSupport.h"

namespace {

// Puts two bare popups, alike except for their id and close form, over state 0 and steps the
// frames by hand through showing, closing and resuming. In these tests 15 frames are enough for a
// show to finish and 20 or 40 for a hide. Results are read from the dimming, the state stack, the
// shared animation list and the recorded service calls.
class TestPopup : public kv::MenuState {
public:
    TestPopup(int32_t id, CloseForm form) : MenuState(id, "Test Popup", "/ui/menu/profile.txt")
    {
        m_panelName = "ENTER_NAME";
        m_closeForm = form;
        // Without this the outside tap in the form A test would not be a way to close at all.
        m_closeOnOutsideTap = true;
    }
};

class MenuFrame : public menutest::MenuFixture {
protected:
    static constexpr int32_t kA = 20;
    static constexpr int32_t kB = 21;
    void SetUp() override
    {
        MenuFixture::SetUp();
        popupA = new TestPopup(kA, kv::MenuState::CloseForm::A);
        popupB = new TestPopup(kB, kv::MenuState::CloseForm::B);
        f::StateMachine::registerState(kA, popupA);
        f::StateMachine::registerState(kB, popupB);
        registerOthers({kA, kB});
        // Comes after the registrations and puts state 0 at the bottom, where it remains once the
        // popups have closed.
        f::StateMachine::pushInitial(0);
    }
    TestPopup* popupA = nullptr;
    TestPopup* popupB = nullptr;
};

TEST_F(MenuFrame, TheDimmingFollowsThePanel)
{
    EXPECT_FLOAT_EQ(popupA->dimAlpha(), 0.0f) << "before the show starts";
    f::StateMachine::push(kA, 1);
    // The push alone shows nothing yet; the dimming needs frames to climb from 0 to 0.7.
    EXPECT_FLOAT_EQ(popupA->dimAlpha(), 0.0f);
    frames(15);
    EXPECT_FLOAT_EQ(popupA->dimAlpha(), 0.7f);
    EXPECT_TRUE(services.called("state Test Popup"));
}

TEST_F(MenuFrame, BackAndAnOutsideTapCloseFormAOnce)
{
    f::StateMachine::push(kA, 1);
    frames(15);
    popupA->onBack();
    // The tap lands on nothing (the corner, away from the panel).
    popupA->touchDown(1, 5, 5, 1.0f);
    popupA->touchUp(1, 5, 5);
    // The tap arrives while the hide from onBack is still running, so one close sound proves that
    // it started no second close.
    EXPECT_EQ(services.count("sound 166"), 1);
    frames(40);
    EXPECT_EQ(f::StateMachine::stackCount(), 1);
    EXPECT_EQ(f::StateMachine::topStateId(), 0);
}

TEST_F(MenuFrame, AFormBHideEndingUnderANewStateRemovesItFromTheMiddle)
{
    f::StateMachine::push(kB, 1);
    frames(15);
    popupB->close();
    popupB->close();
    EXPECT_EQ(services.count("sound 166"), 1) << "the closing flag";
    // The upper popup's update runs the shared list now.
    f::StateMachine::push(kA, 1);
    // The hide ends with B in the middle of the stack 0, B, A; removing just B leaves 0, A.
    frames(20);
    EXPECT_EQ(f::StateMachine::stackCount(), 2);
    EXPECT_EQ(f::StateMachine::stackId(0), 0);
    EXPECT_EQ(f::StateMachine::stackId(1), kA);
    EXPECT_FLOAT_EQ(popupA->dimAlpha(), 0.7f) << "the upper state stays as it was";
    // A finished hide must also take B's panel off the shared list, or it would go on being
    // animated after its state has left.
    EXPECT_FALSE(anims.contains(popupB->panel()));
}

TEST_F(MenuFrame, AResumedPopupReportsItselfWithoutShowingAgain)
{
    f::StateMachine::push(kB, 1);
    frames(15);
    f::StateMachine::push(13, 1);
    f::StateMachine::pop();
    // One report comes from the push and one from the return after state 13 was popped. No frame
    // has run since, so the dimming of 0.7 was never reset.
    EXPECT_EQ(services.count("state Test Popup"), 2);
    EXPECT_FLOAT_EQ(popupB->dimAlpha(), 0.7f) << "no new show from hidden";
    // The closing flag clears on a fresh enter only.
    popupB->close();
    frames(20);
    EXPECT_EQ(f::StateMachine::topStateId(), 0);
    f::StateMachine::push(kB, 1);
    // The same popup object is used again; a flag left over from the last close would make the
    // next close() do nothing.
    EXPECT_FALSE(popupB->closing());
}

TEST_F(MenuFrame, TheFocusListHoldsItsSlots)
{
    f::UIPulse* list = popupA->createFocusList(2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(popupA->pulse(), list);
    f::UINode* node = popupA->panel();
    ASSERT_NE(node, nullptr);
    // The returned peak lets the node grow by 28 units in height: a node 280 high would give 308 /
    // 280 = 1.1.
    const float peak = popupA->setFocusSlot(1, node, -1, -1, 0, -1, 28.0f);
    EXPECT_FLOAT_EQ(peak, (node->getSize().y + 28.0f) / node->getSize().y);
    // Slot 0 was not set, so it still has the peak of 1.2 it was created with.
    EXPECT_EQ(list->item(0)->peak, 1.2f);
    popupA->destroyFocusList();
    EXPECT_EQ(popupA->pulse(), nullptr);
    // With the list destroyed the call must give 0 and not reach for a slot.
    EXPECT_FLOAT_EQ(popupA->setFocusSlot(0, node, -1, -1, -1, -1, 28.0f), 0.0f);
}

}  // namespace
