#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/social/AvatarReceivers.h"
#include "online/web/Inbox.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "ServicesTestSupport.h"

namespace {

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
    admin.setSenderAvatarId(LogicLong(0, 0));
    admin.setTitle(std::make_unique<String>("Maintenance"));
    handlers.onAvatarStreamEntry(admin);

    AdminMessageAvatarStreamEntry systemWithoutSender;
    systemWithoutSender.setEntryId(LogicLong(0, 3));
    handlers.onAvatarStreamEntry(systemWithoutSender);

    const auto& inbox = kv::Inbox::messages();
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0]->kind, 0);
    EXPECT_EQ(inbox[0]->text, "bye");
    EXPECT_EQ(inbox[0]->detail, "Kings");
    EXPECT_EQ(inbox[0]->value, 12);
    EXPECT_EQ(inbox[0]->senderName, "Leader");
    EXPECT_EQ(inbox[1]->kind, 2);
    EXPECT_EQ(inbox[1]->text, "Maintenance");
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"2 Maintenance"}));
    kick.destruct();
    admin.destruct();
    systemWithoutSender.destruct();
}

} // namespace
