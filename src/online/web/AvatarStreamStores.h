#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th::Avatar {
struct StreamHeaderRecord;
struct DonationRecord;
struct ChallengeRecord;
}

// What the player's personal stream leaves for the menus: cards received as
// donations and friendly challenges received from friends. Main thread only.
namespace kv {

struct ReceivedDonation {
    int64_t entryId = 0;
    int64_t senderId = 0;
    std::string senderName;
    int32_t spellId = -1;
    int32_t count = 0;
};

struct FriendEntry {
    int64_t entryId = -1;
    int64_t friendId = -1;
    std::string name;
    int32_t value = 0;
    std::string info;
};

// The most records a server count may reserve.
constexpr int32_t MAX_ANNOUNCED_STREAM_RECORDS = 1000;

namespace ReceivedDonations {
// Web profile bits set when a new donor's record is added and cleared on announce.
constexpr int32_t CHANGE_BITS = 0x2000000 | 0x4000000;
void announce(int32_t count);
// Donations of one sender sum into one record (keeping its first card).
void add(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::DonationRecord* data);
const std::vector<ReceivedDonation>& records();
} // namespace ReceivedDonations

namespace FriendlyChallengeList {
void announce(int32_t count);
// Returns true when the challenge is new (the caller verifies it).
bool addOrUpdate(const th::Avatar::StreamHeaderRecord* entry, const th::Avatar::ChallengeRecord* data);
// The last record takes the removed one's place.
bool remove(int64_t entryId);
const std::vector<FriendEntry>& records();
} // namespace FriendlyChallengeList

// Session teardown and exit: also deletes every inbox message.
void clearSocialLists();

} // namespace kv
