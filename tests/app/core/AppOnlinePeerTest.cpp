// The online services in the game against the local server: what the server
// sends lands in the game's stores, once per login.
#include "OnlinePeerFixture.h"

#include "online/web/AvatarStreamStores.h"
#include "online/web/Inbox.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"

namespace {

using onlinepeer::OnlinePeerFixture;

constexpr int32_t kStreamDone = 0x8000000;

void fillPersonalStream(AvatarStreamMessage& stream, bool withDonation)
{
    stream.getEntries().makeEmpty();
    auto admin = std::make_unique<AdminMessageAvatarStreamEntry>();
    admin->setEntryId(LogicLong(0, 11));
    admin->setSenderAvatarId(LogicLong(0, 0));
    admin->setTitle(std::make_unique<String>("Season starts"));
    stream.getEntries().add(std::move(admin));
    if (withDonation) {
        auto donation = std::make_unique<DonationReceivedStreamEntry>();
        donation->setEntryId(LogicLong(0, 12));
        donation->setSenderAvatarId(LogicLong(0, 77));
        donation->setSenderName(std::make_unique<String>("Clanmate"));
        donation->setSecondFlag(true);
        donation->setSpellDataId(3);
        donation->setCardCount(2);
        stream.getEntries().add(std::move(donation));
    }
}

// A new login receives the whole personal stream again: the stores of the
// previous login must not add to it.
TEST_F(OnlinePeerFixture, ANewLoginStartsFromEmptyStores)
{
    startServer();
    startGame();
    kv::webProfile().flags &= ~kStreamDone;
    AvatarStreamMessage first;
    fillPersonalStream(first, true);
    sendToGame(first);
    ASSERT_TRUE(framesUntil([] { return (kv::webProfile().flags & kStreamDone) != 0; }));
    ASSERT_EQ(kv::Inbox::messages().size(), 1u);
    ASSERT_EQ(kv::ReceivedDonations::records().size(), 1u);

    loginAgain();
    kv::webProfile().flags &= ~kStreamDone;
    AvatarStreamMessage second;
    fillPersonalStream(second, false);
    sendToGame(second);
    ASSERT_TRUE(framesUntil([] { return (kv::webProfile().flags & kStreamDone) != 0; }));
    ASSERT_EQ(kv::Inbox::messages().size(), 1u) << "the re-sent message is listed once";
    EXPECT_EQ(kv::Inbox::messages()[0]->text, "Season starts");
    EXPECT_TRUE(kv::ReceivedDonations::records().empty()) << "the previous login's donation is gone";
}

}  // namespace
