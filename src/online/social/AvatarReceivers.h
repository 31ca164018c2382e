#pragma once

#include <cstdint>

// The game's avatar receivers: clan joins and leaves, received donations and
// friendly challenges from friends (verified when the challenger is a known
// friend or clanmate, rejected otherwise).
namespace kv {

void onAvatarData(int32_t code, const void* record, const void* second);
void onAvatarDirect(int32_t code, int32_t a, int32_t b);
void registerAvatarCallbacks();
void unregisterAvatarCallbacks();

// Whether the player is in source 1, 2 or 0 of the social data (1, 2 or 4), else -1.
int32_t findSocialRelation(int64_t playerId);

} // namespace kv
