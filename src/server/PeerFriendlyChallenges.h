#pragma once

#include <cstdint>

// Direct friendly challenges between friends on the local server: why one
// fails, as its sender is told, and what the seeded Facebook friends (the
// ranked players "fb-<n>") do with a challenge sent to them.
namespace peerfriendly {

// The failure reasons the client tells apart, and one it does not (shown
// as a challenge that could not start).
constexpr int32_t OFFLINE = 0;
constexpr int32_t IN_BATTLE = 1;
constexpr int32_t EXPIRED = 2;
constexpr int32_t DECLINED = 3;
constexpr int32_t BUSY = 4;
constexpr int32_t NOT_STARTED = 7;

// "fb-<n>" is the avatar 0-(FACEBOOK_FRIEND_BASE + n), n from 1.
constexpr int32_t FACEBOOK_FRIEND_BASE = 9000;
// The rank n of a Facebook friend's avatar low id; 0 when it is none.
int32_t facebookRank(int32_t idLow, int32_t rankedPlayers);

// A seeded friend accepts (the built-in AI plays in its place), lets the
// challenge run out, or fails it at once with a reason.
enum class Answer { Accept, LetExpire, Fail };
struct FriendAnswer {
    Answer answer = Answer::Fail;
    int32_t reason = OFFLINE;
};
// By rank: fb-1 accepts, fb-2 declines, fb-3 is offline, fb-4 in a battle,
// fb-5 lets it expire, fb-6 is busy with another challenge, fb-7's cannot
// start; the others are offline.
FriendAnswer answerOf(int32_t rank);

// Named in the player's friends list, fb-8 challenges the player (its
// challenge stands until it expires) and fb-9 challenges and soon withdraws.
constexpr int32_t CHALLENGING_RANK = 8;
constexpr int32_t WITHDRAWING_RANK = 9;
constexpr const char* SEEDED_CHALLENGE_TEXT = "Friendly battle, friend?";

// The avatar stream entry id of a player's direct challenge (one open
// challenge per player).
constexpr int32_t PLAYER_CHALLENGE_ENTRY_BASE = 80000;

}  // namespace peerfriendly
