// Answers to friendly challenges: accepting or declining names the
// challenge's entry and its challenger in their own fields, withdrawing the
// own challenge sends its message, and nothing leaves while the home does
// not run.
#include "online/services/Avatar.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"
#include "ServicesTestSupport.h"

namespace {

class FriendlyChallengeAnswersTest : public services_test::ServicesFixture {};

TEST_F(FriendlyChallengeAnswersTest, AnswersNameTheChallengeAndItsChallenger)
{
    th::Avatar::acceptFriendlyChallenge(1, 2, 3, 4);
    th::Avatar::declineFriendlyChallenge(5, 6, 7, 8);
    th::Avatar::cancelFriendlyChallenge();
    ASSERT_EQ(sent.size(), 3u);
    const auto* accept = sentAs<AcceptFriendlyChallengeMessage>(0);
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->getChallengeEntryId().higherInt, 1);
    EXPECT_EQ(accept->getChallengeEntryId().lowerInt, 2);
    EXPECT_EQ(accept->getChallengerId().higherInt, 3);
    EXPECT_EQ(accept->getChallengerId().lowerInt, 4);
    const auto* decline = sentAs<DeclineFriendlyChallengeMessage>(1);
    ASSERT_NE(decline, nullptr);
    EXPECT_EQ(decline->getChallengeEntryId().higherInt, 5);
    EXPECT_EQ(decline->getChallengeEntryId().lowerInt, 6);
    EXPECT_EQ(decline->getChallengerId().higherInt, 7);
    EXPECT_EQ(decline->getChallengerId().lowerInt, 8);
    EXPECT_NE(sentAs<CancelFriendlyChallengeMessage>(2), nullptr);
}

TEST_F(FriendlyChallengeAnswersTest, NothingLeavesWhileTheHomeDoesNotRun)
{
    Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
    th::Avatar::acceptFriendlyChallenge(1, 2, 3, 4);
    th::Avatar::declineFriendlyChallenge(1, 2, 3, 4);
    th::Avatar::cancelFriendlyChallenge();
    EXPECT_TRUE(sent.empty());
}

}  // namespace
