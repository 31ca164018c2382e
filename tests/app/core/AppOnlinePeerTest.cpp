// The online services in the game against the local server: what the server
// sends lands in the game's stores, once per login.
#include "support/app/GamePeerFixture.h"

#include "app/core/AppClient.h"
#include "app/core/AppOnline.h"
#include "foundation/text/String.h"
#include "online/services/BillingManager.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/Inbox.h"
#include "app/core/AppShellHooks.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/shell/ShellHooks.h"
#include "platform/services/Platform.h"
#include "platform/store/StoreService.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"

namespace {

using OnlinePeerFixture = gamepeer::GamePeerFixture;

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

size_t listedTimes(const std::string& text)
{
    size_t count = 0;
    for (const auto& message : kv::Inbox::messages())
        count += message->text == text ? 1 : 0;
    return count;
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
    ASSERT_EQ(listedTimes("Season starts"), 1u);
    ASSERT_EQ(kv::ReceivedDonations::records().size(), 1u);

    loginAgain();
    kv::webProfile().flags &= ~kStreamDone;
    AvatarStreamMessage second;
    fillPersonalStream(second, false);
    sendToGame(second);
    ASSERT_TRUE(framesUntil([] { return (kv::webProfile().flags & kStreamDone) != 0; }));
    EXPECT_EQ(listedTimes("Season starts"), 1u) << "the re-sent message is listed once";
    for (const auto& message : kv::Inbox::messages())
        EXPECT_EQ(listedTimes(message->text), 1u) << message->text;
    EXPECT_TRUE(kv::ReceivedDonations::records().empty()) << "the previous login's donation is gone";
}

// A gem pack bought through the store stand-in: the server validates the
// store's receipt and credits the saved account; after a restart the next
// home still has the gems.
TEST_F(OnlinePeerFixture, BoughtGemsAreCreditedToTheSavedAccount)
{
    startServer();
    startGame();
    BillingManager* billing = getBillingManager();
    ASSERT_NE(billing, nullptr);
    ASSERT_TRUE(framesUntil([&] { return billing->hasStore(); }));
    const int32_t before = ownAvatar()->getDiamonds();
    billing->buyProduct(String("gems_1"));
    // The store asks first: nothing is bought until the player agrees.
    ASSERT_TRUE(framesUntil([] { return f::Platform::isAlertShown(); }));
    EXPECT_EQ(f::Platform::alertTitle(), "Confirm Your In-App Purchase");
    EXPECT_EQ(ownAvatar()->getDiamonds(), before);
    ASSERT_TRUE(f::Platform::pressAlertButton(1));
    // The server's answer finishes the store's transaction.
    ASSERT_TRUE(framesUntil([] { return f::StoreService::current()->transactions().empty(); }));
    ASSERT_TRUE(framesUntil([&] { return !billing->isPurchaseInProgress() && !billing->isSendPending(); }));

    stopGame();
    startGame();
    ASSERT_NE(ownAvatar(), nullptr);
    EXPECT_EQ(ownAvatar()->getDiamonds(), before + 80) << "the next home keeps the bought gems";
}

// The ad client reports a finished rewarded video to the shell's hooks: the
// game checks the chest boost against its home and submits it; before a
// home exists nothing is granted.
TEST_F(OnlinePeerFixture, AWatchedAdSubmitsTheChestBoost)
{
    EXPECT_FALSE(kv::onRewardedVideoFinished()) << "no home, no boost";
    startServer();
    startGame();
    f::shellHooks().onRewardedVideoFinished();
    EXPECT_TRUE(kv::onRewardedVideoFinished());
}

// Leaving the game for the background plans the reminders anew: the
// notifications kept for the player are the logged-in home's.
TEST_F(OnlinePeerFixture, LeavingForTheBackgroundSchedulesTheReminders)
{
    startServer();
    startGame();
    f::LocalNotification::cancelAll();
    ASSERT_TRUE(f::LocalNotificationDesktop::loadScheduled().empty());
    m_app->onAppStateChanged(0);
    const auto scheduled = f::LocalNotificationDesktop::loadScheduled();
    ASSERT_FALSE(scheduled.empty());
    for (const auto& reminder : scheduled)
        EXPECT_FALSE(reminder.body.empty());
}

}  // namespace
