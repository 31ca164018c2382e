// The received gems and gold popup over the hub: its queue (waits for the
// bare hub, holds, the gap between popups, the cap), its phases (toast at
// 3 s, flight 0.65 s later) and back before the toast.
#include "menus/shop/StateMenuPopupGems.h"

#include "battle/common/BattleStats.h"
#include "engine/gfx/Draw2D.h"
#include "menus/MenuTestSupport.h"

namespace {

using kv::StateMenuPopupGems;

class PopupGems : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        StateMenuPopupGems::resetQueue();
        kv::StateMain::setScreenFactory(&menutest::standInScreen);
        hub = new kv::StateMain();
        popup = new StateMenuPopupGems();
        f::StateMachine::registerState(kv::StateMain::Id, hub);
        f::StateMachine::registerState(StateMenuPopupGems::Id, popup);
        registerOthers({kv::StateMain::Id, StateMenuPopupGems::Id});
        f::StateMachine::pushInitial(kv::StateMain::Id);
        frames(5);
        services.calls.clear();
    }
    void TearDown() override
    {
        MenuFixture::TearDown();
        kv::StateMain::setScreenFactory(nullptr);
        StateMenuPopupGems::resetQueue();
    }
    bool popupUp() const { return f::StateMachine::findInStack(StateMenuPopupGems::Id) >= 0; }
    // Frames until the popup is on the stack; the seconds that took.
    float secondsUntilShown(int limit = 1200)
    {
        for (int i = 0; i < limit; ++i) {
            if (popupUp())
                return static_cast<float>(i) * kFrame;
            frames(1);
        }
        return -1.0f;
    }
    float secondsUntilGone(int limit = 1200)
    {
        for (int i = 0; i < limit; ++i) {
            if (!popupUp())
                return static_cast<float>(i) * kFrame;
            frames(1);
        }
        return -1.0f;
    }

    kv::StateMain* hub = nullptr;
    StateMenuPopupGems* popup = nullptr;
};

// Two receipts: each spins, toasts its amount at 3 s, flies 0.65 s later
// and leaves; the second starts 2.2 s after the first left.
TEST_F(PopupGems, TwoReceiptsShowOneAfterTheOther)
{
    StateMenuPopupGems::enqueue(1, 1000);
    StateMenuPopupGems::enqueue(0, 25);
    const float first = secondsUntilShown();
    EXPECT_GE(first, 0.0f);
    EXPECT_LE(first, kFrame) << "the first starts at once";
    EXPECT_EQ(popup->kind(), 1);
    EXPECT_EQ(popup->amount(), 1000);
    EXPECT_TRUE(services.called("sound 126"));
    EXPECT_EQ(StateMenuPopupGems::waiting().size(), 1u);

    ASSERT_TRUE(framesUntil([this] { return popup->phase() == StateMenuPopupGems::Toasted; }));
    EXPECT_TRUE(services.called("sound 124"));
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, kv::formatGroupedNumber(1000));
    EXPECT_EQ(services.toasts[0].style, 3);
    EXPECT_EQ(services.toasts[0].icon, 208);
    EXPECT_FALSE(services.called("sound 129"));
    ASSERT_TRUE(framesUntil([this] { return popup->phase() == StateMenuPopupGems::Flying; }));
    EXPECT_TRUE(services.called("sound 129"));
    EXPECT_EQ(popup->dimming().r, 1.0f) << "the flight whitens the screen";

    EXPECT_GT(secondsUntilGone(), 0.0f);
    EXPECT_TRUE(services.called("sound 127"));
    const float gap = secondsUntilShown();
    EXPECT_GE(gap, StateMenuPopupGems::NextDelay);
    EXPECT_LT(gap, StateMenuPopupGems::NextDelay + 0.1f);
    EXPECT_EQ(popup->kind(), 0);
    EXPECT_EQ(popup->amount(), 25);
}

// A receipt waits while a menu is over the hub and while the queue is
// held; a release leaves a second before the popup.
TEST_F(PopupGems, AReceiptWaitsForTheBareHubAndTheHold)
{
    f::StateMachine::push(26, 1);
    frames(30);
    StateMenuPopupGems::enqueue(0, 80);
    frames(120);
    EXPECT_FALSE(popupUp());
    f::StateMachine::requestPop();
    EXPECT_GE(secondsUntilShown(), 0.0f);
    f::StateMachine::requestPop();
    frames(200);
    ASSERT_FALSE(popupUp());

    StateMenuPopupGems::resetQueue();
    StateMenuPopupGems::holdQueue(true);
    StateMenuPopupGems::enqueue(1, 500);
    frames(300);
    EXPECT_FALSE(popupUp());
    StateMenuPopupGems::holdQueue(false);
    const float wait = secondsUntilShown();
    EXPECT_GE(wait, StateMenuPopupGems::HoldDelay);
    EXPECT_LT(wait, StateMenuPopupGems::HoldDelay + 0.1f);
}

TEST_F(PopupGems, BackBeforeTheToastLeavesWithoutToastOrFlight)
{
    StateMenuPopupGems::enqueue(0, 40);
    ASSERT_GE(secondsUntilShown(), 0.0f);
    frames(60);
    popup->onBack();
    // The dimming fades out black as the panel hides: no white flash.
    for (int i = 0; i < 600 && popupUp(); ++i) {
        const f::Color dim = popup->dimming();
        ASSERT_EQ(dim.r, 0.0f) << i;
        ASSERT_LE(dim.a, 0.5f) << i;
        frames(1);
    }
    EXPECT_FALSE(popupUp());
    EXPECT_TRUE(services.toasts.empty());
    EXPECT_FALSE(services.called("sound 124"));
    EXPECT_FALSE(services.called("sound 128"));
}

// Past the cap a receipt adds to the last waiting one of its kind.
TEST_F(PopupGems, AtMostSixtyFourReceiptsWait)
{
    f::StateMachine::push(26, 1);
    frames(30);
    for (int i = 0; i < StateMenuPopupGems::MaxWaiting; ++i)
        StateMenuPopupGems::enqueue(i % 2, 10);
    StateMenuPopupGems::enqueue(0, 5);
    StateMenuPopupGems::enqueue(1, 7);
    const auto& waiting = StateMenuPopupGems::waiting();
    ASSERT_EQ(waiting.size(), static_cast<size_t>(StateMenuPopupGems::MaxWaiting));
    EXPECT_EQ(waiting[StateMenuPopupGems::MaxWaiting - 2].amount, 15);
    EXPECT_EQ(waiting[StateMenuPopupGems::MaxWaiting - 1].amount, 17);
}

}  // namespace

namespace {

// A kind the listener never queues (experience here) still runs its phases
// but without the opening sound, the toast and the flight sound.
TEST_F(PopupGems, AnotherKindRunsWithoutSoundsOrToast)
{
    StateMenuPopupGems::enqueue(2, 30);
    ASSERT_GE(secondsUntilShown(), 0.0f);
    ASSERT_TRUE(framesUntil([this] { return popup->phase() == StateMenuPopupGems::Flying; }));
    EXPECT_TRUE(services.toasts.empty());
    for (const char* sound : {"sound 125", "sound 126", "sound 128", "sound 129"})
        EXPECT_FALSE(services.called(sound)) << sound;
    EXPECT_TRUE(services.called("sound 124"));
    EXPECT_GT(secondsUntilGone(), 0.0f);
}

}  // namespace
