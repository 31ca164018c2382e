/*
 * Covers two static stores filled from avatar stream entries: donations summed by sender, and
 * friendly challenges kept one per entry. A test builds a stream entry and a record, hands both to
 * a store, and looks at the resulting list and at the change bits in the web profile. Lists and
 * flags are shared by the whole process, so the fixture clears them before and after each test.
 */
#include <gtest/gtest.h>

#include "online/services/Avatar.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/WebProfile.h"

namespace {

// Sets secondFlag because the donation store ignores entries without it; the test of ignored
// donations turns it off again.
th::Avatar::StreamHeaderRecord streamStoreEntry(int32_t idLow, int32_t senderLow, const char* name)
{
    th::Avatar::StreamHeaderRecord entry;
    entry.idHigh = 0;
    entry.idLow = idLow;
    entry.senderHigh = 0;
    entry.senderLow = senderLow;
    entry.senderName = name;
    entry.secondFlag = 1;
    return entry;
}

class AvatarStreamStoresTest : public testing::Test {
protected:
    void SetUp() override
    {
        kv::clearSocialLists();
        kv::webProfile().flags = 0;
    }
    void TearDown() override
    {
        kv::clearSocialLists();
        kv::webProfile().flags = 0;
    }
};

// The sender is the key, not the entry: entries 1 and 2 both come from sender 9, so the counts add
// up to 3 + 2 = 5 and the card of the first stays.
TEST_F(AvatarStreamStoresTest, DonationsOfOneSenderSumIntoOneRecordWithTheFirstCard)
{
    kv::ReceivedDonations::announce(2);
    const auto first = streamStoreEntry(1, 9, "Ann");
    const auto second = streamStoreEntry(2, 9, "Ann");
    th::Avatar::DonationRecord arrows{26000001, 3};
    th::Avatar::DonationRecord knight{26000002, 2};
    kv::ReceivedDonations::add(&first, &arrows);
    // Cleared after the first donation, which has set the bits, so that the second one can be seen
    // not to set them.
    kv::webProfile().flags = 0;
    kv::ReceivedDonations::add(&second, &knight);
    ASSERT_EQ(kv::ReceivedDonations::records().size(), 1u);
    EXPECT_EQ(kv::ReceivedDonations::records()[0].count, 5);
    EXPECT_EQ(kv::ReceivedDonations::records()[0].spellId, 26000001);
    EXPECT_EQ(kv::webProfile().flags, 0); // only a new donor sets the bits
}

// Each bad call lacks just one thing, either the flag, a card, a count or one of the pointers, and
// none of them may leave a record.
TEST_F(AvatarStreamStoresTest, DonationsWithoutFlagCardOrCountAreIgnored)
{
    auto unflagged = streamStoreEntry(1, 9, "Ann");
    unflagged.secondFlag = 0;
    const auto entry = streamStoreEntry(2, 9, "Ann");
    th::Avatar::DonationRecord good{26000001, 1};
    th::Avatar::DonationRecord noCard{-1, 1};
    th::Avatar::DonationRecord noCount{26000001, 0};
    kv::ReceivedDonations::add(&unflagged, &good);
    kv::ReceivedDonations::add(&entry, &noCard);
    kv::ReceivedDonations::add(&entry, &noCount);
    kv::ReceivedDonations::add(nullptr, &good);
    kv::ReceivedDonations::add(&entry, nullptr);
    EXPECT_TRUE(kv::ReceivedDonations::records().empty());
    kv::ReceivedDonations::add(&entry, &good);
    EXPECT_EQ(kv::webProfile().flags & kv::ReceivedDonations::CHANGE_BITS, kv::ReceivedDonations::CHANGE_BITS);
    // Announcing a new batch drops the records and the change bits of the old one.
    kv::ReceivedDonations::announce(1);
    EXPECT_TRUE(kv::ReceivedDonations::records().empty());
    EXPECT_EQ(kv::webProfile().flags & kv::ReceivedDonations::CHANGE_BITS, 0);
}

// Adding returns true for a new challenge and false for an update, which keeps its place in the
// list.
TEST_F(AvatarStreamStoresTest, ChallengesUpdateByEntryAndFriendAndRemoveByMovingTheLast)
{
    th::Avatar::ChallengeRecord data{4, "fight me"};
    const auto a = streamStoreEntry(1, 7, "Ann");
    const auto b = streamStoreEntry(2, 8, "Bo");
    const auto c = streamStoreEntry(3, 9, "Cy");
    EXPECT_TRUE(kv::FriendlyChallengeList::addOrUpdate(&a, &data));
    EXPECT_TRUE(kv::FriendlyChallengeList::addOrUpdate(&b, &data));
    EXPECT_TRUE(kv::FriendlyChallengeList::addOrUpdate(&c, &data));
    // An update replaces the text too, and a null text is stored as an empty string.
    th::Avatar::ChallengeRecord again{6, nullptr};
    EXPECT_FALSE(kv::FriendlyChallengeList::addOrUpdate(&b, &again));
    EXPECT_EQ(kv::FriendlyChallengeList::records()[1].value, 6);
    EXPECT_EQ(kv::FriendlyChallengeList::records()[1].info, "");

    // The argument is an entry id and not a position. Taking out Ann moves the last record into
    // her place, so Ann, Bo, Cy becomes Cy, Bo; positions must not be kept over a removal.
    EXPECT_TRUE(kv::FriendlyChallengeList::remove(1));
    EXPECT_FALSE(kv::FriendlyChallengeList::remove(1));
    ASSERT_EQ(kv::FriendlyChallengeList::records().size(), 2u);
    EXPECT_EQ(kv::FriendlyChallengeList::records()[0].name, "Cy");
}

} // namespace
