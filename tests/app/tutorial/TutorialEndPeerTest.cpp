// The tutorial's last hint on the hub against the local server: closing it
// asks for the reminders and plans them, explains the free and crown chests
// in two tips and reports the completed tutorial.
#include "support/app/GamePeerFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/tutorial/StateGameTutorialBubble.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/hub/StateMain.h"
#include "platform/shell/AppInterface.h"
#include "platform/analytics/Analytics.h"
#include "platform/notifications/LocalNotification.h"
#include "screens/ToolTip.h"
#include "support/RecordingAnalyticsSink.h"

namespace {

using kv::StateGameTutorialBubble;

// Stands in for the platform's notifications. Registering is the one call that leaves a trace;
// cancelling and scheduling do nothing, so the first test can see that the reminders were asked
// for but not which ones were planned.
class CountingNotifications : public f::ILocalNotification {
public:
    explicit CountingNotifications(int& registered) : m_registered(registered) {}
    void registerForNotifications() override { ++m_registered; }
    void reserved() override {}
    void cancelAll() override {}
    void scheduleWithTitle(const std::string&, const std::string&, int32_t) override {}
    void schedule(const std::string&, int32_t) override {}

private:
    // A reference to the test's own counter, so the test can zero it between cases without
    // installing a new object. The counter has to outlive this object.
    int& m_registered;
};

class TutorialEndPeer : public gamepeer::GamePeerFixture {};

// Runs the same open and close twice: an ordinary hint as the control, which must trigger nothing,
// then the ending hint, which must trigger all three effects.
TEST_F(TutorialEndPeer, TheLastHintsCloseAsksForRemindersShowsTheChestTipsAndReports)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    int registered = 0;
    f::LocalNotification::setInstance(new CountingNotifications(registered));
    kvtest::RecordingAnalyticsSink analytics;
    kv::Analytics::setSink(&analytics);

    struct Case {
        int32_t category, step;
        bool ends;
    };
    for (const Case c : {Case{31, 58, false}, Case{32, 62, true}}) {
        SCOPED_TRACE(c.category);
        // The counter and the records start afresh for each case. Open tips are not closed here,
        // so their count is taken as a baseline instead: with 0 open before, the ending hint must
        // leave 2.
        registered = 0;
        analytics.clear();
        const size_t tips = kv::ToolTipManager::openCount();
        StateGameTutorialBubble::show(c.category, c.step);
        f::StateMachine::push(StateGameTutorialBubble::Id, 1);
        for (int i = 0; i < 30; ++i)
            frame();
        ASSERT_TRUE(StateGameTutorialBubble::close());
        // Closing only starts the hint's departure. It leaves the stack during later frames, so
        // the checks below wait until it can no longer be found there.
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateGameTutorialBubble::Id) < 0; }));
        EXPECT_EQ(registered, c.ends ? 1 : 0);
        EXPECT_EQ(kv::ToolTipManager::openCount(), tips + (c.ends ? 2u : 0u));
        const auto sent = analytics.records(kv::AnalyticsService::FirstClient, "sign_up");
        // Other sign_up records may be present in either case; only one carrying this method
        // counts as the report.
        const bool reported = std::any_of(sent.begin(), sent.end(), [](const kv::AnalyticsRecord* r) {
            return r->text("method") == "TutorialCompletedAndNameSet";
        });
        EXPECT_EQ(reported, c.ends);
    }
    // The sink is a local and the counting object refers to one, so neither may stay installed
    // once this function's locals are gone.
    kv::Analytics::setSink(nullptr);
    f::LocalNotification::setInstance(nullptr);
}

// The chest hints point at the chests themselves: the free chest on the
// main page, the crown chest on its panel beside the page on the strip.
TEST_F(TutorialEndPeer, TheChestHintsPointAtTheirChests)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    f::UINode* page = hub->getTabEntry(kv::StateMain::MainTab).page;
    f::UINode* panel = hub->mainTopNode();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(panel, nullptr);
    struct Case {
        int32_t step;
        f::UINode* chest;
    };
    // Building the cases already searches both nodes, hence the checks on them above. A chest that
    // is not found comes out null and fails inside the loop, where the trace names its step.
    for (const Case c : {Case{59, page->findChild("CHESTFREE", false)}, Case{60, panel->findChild("CHESTCROWN", false)}}) {
        SCOPED_TRACE(c.step);
        ASSERT_NE(c.chest, nullptr);
        StateGameTutorialBubble::show(31, c.step);
        f::StateMachine::push(StateGameTutorialBubble::Id, 1);
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == StateGameTutorialBubble::Id; }));
        frame();
        EXPECT_EQ(StateGameTutorialBubble::getHint().target, c.chest);
        auto* bubble = static_cast<StateGameTutorialBubble*>(f::StateMachine::getState(StateGameTutorialBubble::Id));
        // The bubble aims 70 units below the chest's own y value: a chest at y 200 gives a target
        // of 130.
        EXPECT_NEAR(bubble->targetY(), c.chest->getWorldPosition().y - 70.0f, 1e-3f);
        // The first hint must be off the stack before the second is pushed, or the wait for the
        // top state could be met by the old one.
        ASSERT_TRUE(StateGameTutorialBubble::close());
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateGameTutorialBubble::Id) < 0; }));
    }
}

// Over the hub the hub's own update advances the animations: a hint on top
// leaves their pace alone (it doubled it).
TEST_F(TutorialEndPeer, HubAnimationsUnderAHintKeepTheirPace)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    StateGameTutorialBubble::show(31, 58);
    f::StateMachine::push(StateGameTutorialBubble::Id, 1);
    frame();
    f::UIAnimList* list = kv::uiAnimList();
    ASSERT_NE(list, nullptr);
    f::UINode* node = f::UINode::create(0);
    list->add(node, f::UIAnimList::Fade, true, 0.0f);
    list->play(node, true, 0.0f);
    frame();
    // Exactly one frame has passed since the fade began at 0. With a speed of 4 and a frame of
    // 1/60 s the visibility is about 0.067; a second advance by the hint would make it 0.133.
    EXPECT_NEAR(list->getVisibility(node), list->speed * f::frameDeltaTime, 1e-4f);
    f::UINode::deleteTree(node);
}

}  // namespace

