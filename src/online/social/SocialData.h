#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Players from five sources (the own clan's members, two friend lists and two
// further lists) merged into one list for the social screen, the progress
// path and the leaderboard's friends view. Main thread only.
namespace kv {

struct SocialPlayer {
    int64_t playerId = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    std::string name;
    int32_t score = 0;
    int32_t secondValue = 0;
    int32_t picture = 0; // image cache handle, 0 for none
    std::string clanName;
    int32_t clanValueA = -1;
    int32_t clanValueB = 0;
    std::string facebookId;
    std::string gameCenterId;
    std::string googleId;
    int32_t status = -1; // 0, 1, 2 online states; -1 not known
    uint8_t sources = 0;
};

namespace SocialData {

constexpr int32_t SOURCE_COUNT = 5;
constexpr int32_t SOURCE_CLAN = 0;
// The most entries a server count may reserve.
constexpr int32_t MAX_ANNOUNCED_PLAYERS = 1000;
// Source bit of each source index in the merged list; the own avatar's is 0x4.
constexpr uint8_t SOURCE_BITS[SOURCE_COUNT] = {0x8, 0x10, 0x10, 0x40, 0x20};
constexpr uint8_t OWN_AVATAR_BIT = 0x4;

// Index -1 (or anything outside 0-4) makes no source current.
void beginSource(int32_t index, int32_t count);
int32_t currentSource();
// Ignored while no source is current.
void addPlayer(const SocialPlayer& player);
const std::vector<SocialPlayer>& source(int32_t index);

// The own avatar's entry that every rebuild starts with.
void setOwnPlayer(const SocialPlayer& player);

// Status updates of friend lists 1 and 2 (the wire's 1, 2, 3 become 0, 1, 2).
void updateStatus(int64_t playerId, int32_t wireStatus, bool list1, bool list2);

// Rebuilds the merged list when marked; true when it did.
bool refresh();
void markForRebuild();
bool isMarked();
const std::vector<SocialPlayer>& mergedPlayers();
// The largest score the sources have shown since the last season's end:
// every rebuild raises it, only resetMaximum lowers it (to 0). Both hand
// it to the application's web hooks (its save file keeps it).
int32_t maximumScore();
void resetMaximum();
// The merged entry's status; -1 when the id is not listed.
int32_t getSocialStatus(int64_t playerId);
int32_t countOnlineFriends(bool includeState2, bool includeClan);

void clear();

} // namespace SocialData

// A friend-list kind of the wire (1-4) to its source index; -1 for any other.
int32_t socialSourceOfFriendListKind(int32_t kind);

} // namespace kv
