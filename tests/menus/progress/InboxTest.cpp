// The inbox: which messages count as new against the seen time (two
// minutes' margin, signed), the new count's cap, the rows kept (duplicates
// of server messages dropped, at most 100), the welcome text, and the close
// that records the newest time as seen.
#include "menus/MenuLogicFixture.h"
#include "menus/progress/StateMenuInbox.h"

#include <algorithm>

#include "screens/bars/ResourceBarMain.h"
#include "foundation/localisation/Localization.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuInbox;

class Inbox : public menutest::MenuLogicTest<StateMenuInbox> {
protected:
    void SetUp() override
    {
        menutest::MenuLogicTest<StateMenuInbox>::SetUp();
        kv::barRequests() = kv::BarRequests();
        StateMenuInbox::latestTime() = 0;
    }
    void TearDown() override
    {
        kv::barRequests() = kv::BarRequests();
        StateMenuInbox::latestTime() = 0;
        menutest::MenuLogicTest<StateMenuInbox>::TearDown();
    }
    void arrive(int64_t id, int32_t time, int32_t kind = 2, int32_t localId = 0)
    {
        kv::InboxMessage message;
        message.messageId = id;
        message.time = time;
        message.kind = kind;
        message.localId = localId;
        message.text = "message " + std::to_string(id);
        state->onInboxMessage(&message, kind);
    }
};

TEST_F(Inbox, NewMeansMoreThanTwoMinutesPastTheSeenTime)
{
    const struct {
        int32_t time;
        int32_t seen;
        bool fresh;
    } table[] = {{1120, 1000, false}, {1121, 1000, true}, {50, 1000, false}, {100, 0, false}, {121, 0, true}};
    for (const auto& t : table) EXPECT_EQ(StateMenuInbox::newer(t.time, t.seen), t.fresh) << t.time << " " << t.seen;
    services.inboxSeen = 1000;
    arrive(1, 1120);
    EXPECT_EQ(StateMenuInbox::newCount(), 0);
    arrive(2, 1121);
    EXPECT_EQ(StateMenuInbox::newCount(), 1);
    EXPECT_TRUE(kv::barRequests().inbox);
    EXPECT_EQ(StateMenuInbox::latestTime(), 1121);
}

TEST_F(Inbox, CountsStopAtAHundredAndRowsKeepTheNewestHundred)
{
    for (int32_t i = 0; i < 101; ++i) arrive(100 + i, 10000 + i);
    EXPECT_EQ(StateMenuInbox::newCount(), 100);
    ASSERT_EQ(state->rows().size(), 100u);
    EXPECT_EQ(state->rows().front().messageId, 200);
    EXPECT_EQ(state->rows().back().messageId, 101) << "the oldest went";
}

TEST_F(Inbox, ServerDuplicatesAreDroppedDeviceMessagesAlwaysAdded)
{
    arrive(7, 5000);
    arrive(7, 5000);
    EXPECT_EQ(state->rows().size(), 1u);
    arrive(7, 5000, 2, 3);
    arrive(7, 5000, 2, 4);
    EXPECT_EQ(state->rows().size(), 3u);
    // Ids that share a lower half are two messages; the same whole id is one.
    arrive((int64_t{5} << 32) | 7, 5000);
    arrive((int64_t{6} << 32) | 7, 5000);
    arrive((int64_t{6} << 32) | 7, 5000);
    EXPECT_EQ(state->rows().size(), 5u);
    // An unknown kind reads as a system message.
    arrive(8, 5000, 9);
    const f::UINode* name = state->rows().front().node->findChild("NAME", true);
    EXPECT_EQ(kv::mainnodes::textOf(name), kv::Localization::getTextByIndex(838).c_str());
}

TEST_F(Inbox, WelcomeWhenEmptyAndClosingMarksEverythingSeen)
{
    open();
    frames(20);
    EXPECT_TRUE(shown("WELCOME_TEXT"));
    // While open, arrivals count nothing new.
    arrive(1, 90000);
    EXPECT_EQ(StateMenuInbox::newCount(), 0);
    state->onBack();
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateMenuInbox::Id) < 0; }, 120));
    EXPECT_EQ(services.inboxSeen, 90000);
    arrive(2, 90100);
    EXPECT_EQ(StateMenuInbox::newCount(), 0) << "within two minutes of the seen one";
    arrive(3, 90200);
    EXPECT_EQ(StateMenuInbox::newCount(), 1);
    open();
    frames(20);
    EXPECT_FALSE(shown("WELCOME_TEXT"));
    const f::UINode* newest = state->rows().front().node;
    EXPECT_TRUE(kv::mainnodes::shown(newest->findChild("FLAG_NEW", true)));
    EXPECT_FALSE(kv::mainnodes::shown(newest->findChild("DATE", true)));
}

}  // namespace
