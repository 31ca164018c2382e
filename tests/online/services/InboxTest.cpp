/*
 * Checks how avatar stream entries and list items become inbox messages, and how the inbox limits,
 * numbers and counts them. Stream entries go in through the service handlers and reach the inbox
 * by way of the registered avatar receivers, while list items and counters are driven on the inbox
 * directly. The inbox is static, so the fixture empties it before and after each test, and also
 * removes the listener, which a test keeps as a local.
 */
#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "online/services/Avatar.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/social/AvatarReceivers.h"
#include "online/web/Inbox.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "ServicesTestSupport.h"

namespace {

// Notes the kind and text of each message it is told of, giving lines such as "2 Maintenance".
class RecordingInboxListener : public kv::InboxListener {
public:
    void onInboxMessage(kv::InboxMessage* message, int32_t kind) override
    {
        calls.push_back(std::to_string(kind) + " " + message->text);
    }
    std::vector<std::string> calls;
};

class InboxTest : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        kv::Inbox::clear();
        kv::registerAvatarCallbacks();
    }
    void TearDown() override
    {
        // By now a listener set in the test body has been destroyed, so the pointer to it is
        // dropped before anything else is undone.
        kv::setInboxListener(nullptr);
        kv::unregisterAvatarCallbacks();
        kv::Inbox::clear();
        ServicesFixture::TearDown();
    }
    th::ClientServiceHandlers handlers;
};

TEST_F(InboxTest, KickOutAndAdminMessagesBecomeInboxMessagesInOrder)
{
    AllianceKickOutStreamEntry kick;
    kick.setEntryId(LogicLong(0, 1));
    kick.setSenderAvatarId(LogicLong(0, 5));
    kick.setSenderName(std::make_unique<String>("Leader"));
    kick.setMessage(std::make_unique<String>("bye"));
    kick.setAllianceName(std::make_unique<String>("Kings"));
    kick.setAllianceBadge(12);
    handlers.onAvatarStreamEntry(kick);

    RecordingInboxListener listener;
    kv::setInboxListener(&listener); // not told of the message before it
    AdminMessageAvatarStreamEntry admin;
    admin.setEntryId(LogicLong(0, 2));
    // The sender id is zero but it is set, and that is enough for the message to be accepted. The
    // third entry differs in having no sender id at all, and it adds nothing.
    admin.setSenderAvatarId(LogicLong(0, 0));
    admin.setTitle(std::make_unique<String>("Maintenance"));
    handlers.onAvatarStreamEntry(admin);

    AdminMessageAvatarStreamEntry systemWithoutSender;
    systemWithoutSender.setEntryId(LogicLong(0, 3));
    handlers.onAvatarStreamEntry(systemWithoutSender);

    const auto& inbox = kv::Inbox::messages();
    // Three entries went in and two messages are expected. The size is asserted because the lines
    // below index into the list.
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0]->kind, 0);
    EXPECT_EQ(inbox[0]->text, "bye");
    EXPECT_EQ(inbox[0]->detail, "Kings");
    EXPECT_EQ(inbox[0]->value, 12);
    EXPECT_EQ(inbox[0]->senderName, "Leader");
    EXPECT_EQ(inbox[1]->kind, 2);
    // An admin entry's text comes from its title, whereas the kick-out's came from its message.
    EXPECT_EQ(inbox[1]->text, "Maintenance");
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"2 Maintenance"}));
    kick.destruct();
    admin.destruct();
    systemWithoutSender.destruct();
}

// A server that keeps sending list items cannot grow the inbox for ever:
// past the limit the oldest goes, the newest stay in order.
TEST_F(InboxTest, TheInboxDropsItsOldestMessagesPastTheLimit)
{
    // Five more than fit: items 0 to 4 are dropped, so the front is item 5 and the back is item
    // total - 1.
    const int32_t total = kv::Inbox::MAX_MESSAGES + 5;
    for (int32_t i = 0; i < total; ++i) {
        const std::string text = "item " + std::to_string(i);
        th::Avatar::InboxItemRecord item;
        // The record only borrows the string, which lasts for one pass of the loop. The texts are
        // read after the loop, so the inbox has to copy them.
        item.text = text.c_str();
        kv::Inbox::addListItem(&item, 100);
    }
    const auto& messages = kv::Inbox::messages();
    ASSERT_EQ(messages.size(), static_cast<size_t>(kv::Inbox::MAX_MESSAGES));
    EXPECT_EQ(messages.front()->text, "item 5");
    EXPECT_EQ(messages.back()->text, "item " + std::to_string(total - 1));
    // Ids count every message added, not those still held. The last one is total - 1 only if clear
    // in SetUp also starts the numbering again at 0.
    EXPECT_EQ(messages.back()->localId, total - 1) << "the local numbering goes on";
}

TEST_F(InboxTest, BothCountersStartAgainAtZero)
{
    // The unread count is set outright, while the commodity counter adds up: 3 and 2 make 5. One
    // reset has to clear both.
    kv::Inbox::setUnreadCount(4);
    kv::Inbox::addToCommodityCounter(3);
    kv::Inbox::addToCommodityCounter(2);
    EXPECT_EQ(kv::Inbox::commodityCounter(), 5);
    kv::Inbox::resetCounters();
    EXPECT_EQ(kv::Inbox::unreadCount(), 0);
    EXPECT_EQ(kv::Inbox::commodityCounter(), 0);
}

} // namespace
