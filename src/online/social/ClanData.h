#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace th::Alliance {
struct ChestRecord;
struct ClanHeaderRecord;
struct DescriptionRecord;
struct MemberRecord;
} // namespace th::Alliance

// The clan records the clan screens read instead of asking the server when
// they draw: the shown clan (the last clan whose data arrived) and the own
// clan (refreshed whenever the own clan's data arrive). Main thread only.
namespace kv {

struct ClanMemberData {
    // Member roles.
    enum Role : int32_t { None = 0, Member = 1, Leader = 2, Elder = 3, CoLeader = 4 };
    enum Flag : uint32_t { FlagNew = 1u, FlagOnline = 2u };

    int64_t id = 0;
    int64_t profileId = 0;
    std::string name;
    int32_t role = None;
    int32_t donations = 0;
    int32_t trophies = 0;
    int32_t rank = 0;
    int32_t previousRank = 0; // 0 or less: none sent
    int32_t gears = 0;
    int32_t gearsTimer = 0;   // seconds; 0 or less: none runs
    uint32_t flags = 0;

    bool online() const { return (flags & FlagOnline) != 0; }
    bool isNew() const { return (flags & FlagNew) != 0; }
};

struct ClanData {
    int64_t id = 0;
    std::string name;
    std::string description;
    int32_t trophies = 0;
    int32_t donations = 0;
    int32_t region = 0;
    std::vector<std::unique_ptr<ClanMemberData>> members; // the shown clan's only
    int32_t badge = 0;
    bool open = false;
    int32_t requiredTrophies = 0;
    int32_t memberCount = 0;
    bool membersSeen = false;
    int32_t listValue = 1;

    // full: also the two values only this module uses.
    void clear(bool full);
    ClanMemberData* findMember(int64_t memberId);
};

ClanData& shownClanData();
ClanData& ownClanData();
// Descending trophies (equal trophies in no set order).
void sortClanMembers();

// Hears the shown clan's records as they arrive; the clan information menu
// registers itself at load (borrowed; null: none).
class ClanDataListener {
public:
    virtual ~ClanDataListener();
    // A header arrived: the shown record starts over (own: both records).
    virtual void onClanDataReceived(bool ownClan) = 0;
    // A member was added, changed or removed; complete: the list holds the
    // announced count.
    virtual void onClanMemberReceived(bool complete) = 0;
    // Every entry with this id already carries the role.
    virtual void onMemberRoleChanged(int64_t memberId, int32_t role) = 0;
    // The clan chest of the clan data, which always comes last.
    virtual void onClanChestReceived(const th::Alliance::ChestRecord& chest) = 0;
};
void setClanDataListener(ClanDataListener* listener);
ClanDataListener* clanDataListener();

// The clan data callbacks' records (codes 4, 7, 8, 12, 13 and the chest 5).
// ownClanId: the avatar's clan id, 0 without one (and without a home).
void takeClanHeader(const th::Alliance::ClanHeaderRecord& header, const th::Alliance::DescriptionRecord* details,
                    int64_t ownClanId);
void takeClanMember(const th::Alliance::MemberRecord& member);
void updateClanMember(const th::Alliance::MemberRecord& member);
void takeMemberRole(int64_t memberId, int32_t role);
void removeClanMember(int64_t memberId);
void takeClanChest(const th::Alliance::ChestRecord& chest);
// The own clan's settings changed: the own record follows.
void takeOwnClanSettings(const std::string& description, int32_t badge, int32_t clanType, int32_t requiredTrophies,
                         int32_t region);

// Membership changed or the session ended: both records forgotten.
void resetClanRecords();

} // namespace kv
