/*
 * Sends friendly challenge entries through the client handlers and checks which answer goes out.
 * The avatar callbacks look up the sender in SocialData: a known friend gets a verified message, a
 * stranger a not-friend message. The social data, callbacks and profile flags are all global, so
 * the fixture resets them around each test.
 */
#include "foundation/util/LogicLong.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/social/AvatarReceivers.h"
#include "online/social/SocialData.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/matchmaking/NotFriendFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/VerifiedFriendlyChallengeMessage.h"
#include "ServicesTestSupport.h"

namespace {

class AvatarReceiversTest : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        kv::SocialData::clear();
        kv::clearSocialLists();
        kv::webProfile().flags = 0;
        kv::registerAvatarCallbacks();
        // The source must be begun before its players are added. Player 9 is the one friend these
        // tests know.
        kv::SocialData::beginSource(1, 1);
        kv::SocialPlayer friendPlayer;
        friendPlayer.playerId = th::joinWords(0, 9);
        kv::SocialData::addPlayer(friendPlayer);
    }
    void TearDown() override
    {
        kv::unregisterAvatarCallbacks();
        kv::SocialData::clear();
        kv::clearSocialLists();
        kv::webProfile().flags = 0;
        ServicesFixture::TearDown();
    }
    // Announces one entry before delivering it, as the stream does. The entry needs its explicit
    // destruct once the handler returns.
    void receiveChallenge(int32_t entryLow, int32_t senderLow)
    {
        FriendlyChallengeAvatarStreamEntry entry;
        entry.setEntryId(LogicLong(0, entryLow));
        entry.setSenderAvatarId(LogicLong(0, senderLow));
        handlers.onAvatarStreamCount(13, 1);
        handlers.onAvatarStreamEntry(entry);
        entry.destruct();
    }
    th::ClientServiceHandlers handlers;
};

TEST_F(AvatarReceiversTest, FriendsChallengeIsVerifiedOnceAndAStrangersRejected)
{
    receiveChallenge(100, 9);
    ASSERT_EQ(sent.size(), 1u);
    auto* verified = sentAs<VerifiedFriendlyChallengeMessage>(0);
    ASSERT_NE(verified, nullptr);
    EXPECT_EQ(verified->getChallengerId().lowerInt, 9);
    EXPECT_EQ(verified->getChallengeEntryId().lowerInt, 100);
    EXPECT_EQ(kv::FriendlyChallengeList::records().size(), 1u);

    receiveChallenge(101, 9); // a challenge is being answered: no second answer
    EXPECT_EQ(sent.size(), 1u);

    // Clears the flags left by the first answer, so that the stranger's challenge is judged afresh
    // and gets its own reply.
    kv::webProfile().flags = 0;
    receiveChallenge(102, 77);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sentAs<NotFriendFriendlyChallengeMessage>(1), nullptr);
    // Confirms the lookup behind both answers: 1 for the friend, -1 for an unknown id.
    EXPECT_EQ(kv::findSocialRelation(th::joinWords(0, 9)), 1);
    EXPECT_EQ(kv::findSocialRelation(th::joinWords(0, 77)), -1);
}

} // namespace
