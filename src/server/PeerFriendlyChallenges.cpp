/*
 * Maps a friend's avatar id to a rank and the rank to a fixed answer.
 */
#include "server/PeerFriendlyChallenges.h"

namespace peerfriendly {

int32_t facebookRank(int32_t idLow, int32_t rankedPlayers)
{
    // With the base 9000, id 9003 is rank 3 if at least three players are ranked.
    const int32_t rank = idLow - FACEBOOK_FRIEND_BASE;
    return rank >= 1 && rank <= rankedPlayers ? rank : 0;
}

FriendAnswer answerOf(int32_t rank)
{
    switch (rank) {
    case 1: return {Answer::Accept, -1};
    case 2: return {Answer::Fail, DECLINED};
    case 4: return {Answer::Fail, IN_BATTLE};
    case 5: return {Answer::LetExpire, EXPIRED};
    case 6: return {Answer::Fail, BUSY};
    case 7: return {Answer::Fail, NOT_STARTED};
    default: return {Answer::Fail, OFFLINE};
    }
}

}  // namespace peerfriendly
