/*
 * Checks the static store that keeps friends in several source lists and merges them into one.
 * Calls build on each other: beginSource selects and restarts a list, addPlayer fills the selected
 * one, and refresh rebuilds the merged view if something marked it as stale. The tests cover which
 * source wins a field, how long the highest score is held, what happens to unknown sources, and
 * how status changes get through. Store and profile flags are global, so the fixture resets both
 * around each test.
 */
#include <gtest/gtest.h>

#include "online/social/SocialData.h"
#include "online/web/WebProfile.h"

namespace {

// A status of -1 stands for not known, which lets a merge take the status from another list.
kv::SocialPlayer socialTestPlayer(int64_t id, const char* name, int32_t score, int32_t status = -1)
{
    kv::SocialPlayer player;
    player.playerId = id;
    player.name = name;
    player.score = score;
    player.status = status;
    return player;
}

class SocialDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        kv::SocialData::clear();
        kv::webProfile().flags = 0;
    }
    void TearDown() override
    {
        kv::SocialData::clear();
        kv::webProfile().flags = 0;
    }
};

// Player 7 is in both lists. List 2 supplies the name, but its score 0, empty clan and status -1
// count as gaps, so 900, Kings and 1 come from list 1. The own player stays first although 500 is
// less than 900.
TEST_F(SocialDataTest, FriendInBothListsIsMergedOnceWithFieldsOfTheFirstSourceVisited)
{
    kv::SocialData::setOwnPlayer(socialTestPlayer(1, "Me", 500));
    kv::SocialData::beginSource(1, 1);
    kv::SocialPlayer fromList1 = socialTestPlayer(7, "Ann one", 900, 1);
    fromList1.clanName = "Kings";
    kv::SocialData::addPlayer(fromList1);
    kv::SocialData::beginSource(2, 2);
    kv::SocialData::addPlayer(socialTestPlayer(7, "Ann two", 0));
    kv::SocialData::addPlayer(socialTestPlayer(8, "Bo", 300));
    ASSERT_TRUE(kv::SocialData::refresh());
    EXPECT_FALSE(kv::SocialData::refresh()); // the mark is cleared

    const auto& merged = kv::SocialData::mergedPlayers();
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].playerId, 1);
    EXPECT_EQ(merged[0].sources, kv::SocialData::OWN_AVATAR_BIT);
    EXPECT_EQ(merged[1].playerId, 7);
    EXPECT_EQ(merged[1].sources, 0x10);
    EXPECT_EQ(merged[1].name, "Ann two"); // list 2 is visited before list 1
    EXPECT_EQ(merged[1].score, 900);      // filled in where list 2 had none
    EXPECT_EQ(merged[1].clanName, "Kings");
    EXPECT_EQ(merged[1].status, 1); // list 1 knows it, list 2 does not
    EXPECT_EQ(kv::SocialData::maximumScore(), 900);
}

// The highest score holds over rebuilds whose lists score lower, until a
// season's end starts it again from what the lists show then.
TEST_F(SocialDataTest, TheHighestScoreHoldsUntilItIsReset)
{
    // Replaces the list instead of adding to it. Selecting source -1 then closes it, so that a
    // later addPlayer can't slip into it.
    const auto rebuildWith = [](int32_t score) {
        kv::SocialData::beginSource(1, 1);
        kv::SocialData::addPlayer(socialTestPlayer(7, "Ann", score));
        kv::SocialData::beginSource(-1, 0);
        kv::SocialData::markForRebuild();
        ASSERT_TRUE(kv::SocialData::refresh());
    };
    rebuildWith(900);
    rebuildWith(400);
    EXPECT_EQ(kv::SocialData::maximumScore(), 900);
    // After the reset the maximum is 0, and the next rebuild gives 400. It would be 900 again if
    // the first list had survived being restarted.
    kv::SocialData::resetMaximum();
    EXPECT_EQ(kv::SocialData::maximumScore(), 0);
    rebuildWith(400);
    EXPECT_EQ(kv::SocialData::maximumScore(), 400);
}

TEST_F(SocialDataTest, SourcesAreBoundedAndUnknownKindsSelectNone)
{
    EXPECT_EQ(kv::socialSourceOfFriendListKind(0), -1);
    EXPECT_EQ(kv::socialSourceOfFriendListKind(5), -1);
    EXPECT_EQ(kv::socialSourceOfFriendListKind(3), 3);
    // Kind 5 maps to -1, which selects no list. The player added next is dropped and must not land
    // in a list selected earlier.
    kv::SocialData::beginSource(kv::socialSourceOfFriendListKind(5), 3);
    kv::SocialData::addPlayer(socialTestPlayer(9, "Lost", 1));
    kv::SocialData::beginSource(7, 3);
    kv::SocialData::addPlayer(socialTestPlayer(9, "Lost", 1));
    for (int32_t index = 0; index < kv::SocialData::SOURCE_COUNT; ++index)
        EXPECT_TRUE(kv::SocialData::source(index).empty());
    kv::SocialData::beginSource(0, 2000000000); // a hostile count reserves at most the limit
    EXPECT_LE(kv::SocialData::source(0).capacity(), static_cast<size_t>(kv::SocialData::MAX_ANNOUNCED_PLAYERS));
}

// A status for player 123, who is in no list, still marks the store but makes no entry. For Ann
// the passed 2 ends up as a stored 1.
TEST_F(SocialDataTest, StatusUpdatesReachListedFriendsAndAlwaysMark)
{
    kv::SocialData::beginSource(1, 1);
    kv::SocialData::addPlayer(socialTestPlayer(7, "Ann", 1));
    kv::SocialData::beginSource(0, 1);
    kv::SocialData::addPlayer(socialTestPlayer(9, "Clanmate", 1, 1));
    // Clears the mark left by filling the lists, so that the check below sees the one set by
    // updateStatus.
    kv::SocialData::refresh();
    kv::SocialData::updateStatus(123, 2, true, true);
    EXPECT_TRUE(kv::SocialData::isMarked());
    kv::SocialData::updateStatus(7, 2, true, true);
    EXPECT_EQ(kv::SocialData::source(1)[0].status, 1);
    kv::SocialData::refresh();
    EXPECT_EQ(kv::SocialData::getSocialStatus(7), 1);
    EXPECT_EQ(kv::SocialData::getSocialStatus(123), -1);
    EXPECT_EQ(kv::SocialData::countOnlineFriends(false, false), 1);
    // Clanmate sits in source 0 and is counted only when the second argument is true, which takes
    // the count from 1 to 2.
    EXPECT_EQ(kv::SocialData::countOnlineFriends(false, true), 2);
}

} // namespace
