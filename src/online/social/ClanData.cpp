/*
 * Stores the clan records that arrive from the server and tells one listener about each change. A
 * header starts the shown record over, members then arrive one by one, and the list is complete
 * when its size equals the count the header announced. The own record takes a copy of the header
 * when the clan is the player's, and later settings changes, but no members. Both records live in
 * one static object, and in the functions that store something the listener is called after the
 * change.
 */
#include "online/social/ClanData.h"

#include <algorithm>

#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"

namespace kv {
namespace {

struct ClanRecords {
    ClanData shown;
    ClanData own;
    ClanDataListener* listener = nullptr;
};

ClanRecords& records()
{
    static ClanRecords all;
    return all;
}

std::string recordText(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Leaves the members, membersSeen and listValue alone; what happens to those is decided by the
// clear before it.
void copyHeader(ClanData& record, const th::Alliance::ClanHeaderRecord& header, const std::string& description)
{
    record.description = description;
    record.name = recordText(header.name);
    record.id = th::joinWords(header.idHigh, header.idLow);
    record.trophies = header.score;
    record.donations = header.donations;
    record.region = header.location;
    record.badge = header.badge;
    // Type 1 is the only one that counts as open; a type of 2 gives false.
    record.open = header.clanType == 1;
    record.requiredTrophies = header.requiredScore;
    // A negative count from the server announces nothing.
    record.memberCount = std::max(header.memberCount, 0);
}

ClanMemberData makeMember(const th::Alliance::MemberRecord& record)
{
    ClanMemberData member;
    member.id = th::joinWords(record.idHigh, record.idLow);
    // Without the optional id the profile is asked for by the avatar id.
    const bool hasProfileId = !(record.extraHigh == -1 && record.extraLow == -1);
    // Only the pair -1 and -1 means that no id was sent; a pair with a single -1 is still joined
    // and used.
    member.profileId = hasProfileId ? th::joinWords(record.extraHigh, record.extraLow) : member.id;
    member.name = recordText(record.name);
    // The two flags become separate bits: new and online together give 3, online alone gives 2.
    member.flags = (record.flag1 != 0 ? ClanMemberData::FlagNew : 0u) | (record.flag2 != 0 ? ClanMemberData::FlagOnline : 0u);
    // The values are read by position, so this order has to match the order in which the record
    // was filled.
    member.role = record.values[0];
    member.donations = record.values[1];
    member.trophies = record.values[2];
    member.rank = record.values[3];
    member.previousRank = record.values[4];
    member.gears = record.values[5];
    member.gearsTimer = record.values[6];
    return member;
}

bool shownComplete()
{
    // With 3 announced, the answer is false after the first two members and true after the third.
    const ClanData& shown = records().shown;
    return static_cast<int32_t>(shown.members.size()) == shown.memberCount;
}

void memberChanged()
{
    if (ClanDataListener* listener = records().listener)
        listener->onClanMemberReceived(shownComplete());
}

} // namespace

ClanDataListener::~ClanDataListener() = default;

// A clear that is not full keeps membersSeen and listValue, so they outlive a refresh of the same
// clan.
void ClanData::clear(bool full)
{
    id = 0;
    name.clear();
    description.clear();
    trophies = 0;
    donations = 0;
    region = 0;
    members.clear();
    badge = 0;
    open = false;
    requiredTrophies = 0;
    memberCount = 0;
    if (full) {
        membersSeen = false;
        listValue = 1;
    }
}

// Gives the first entry with the id, or null. The record owns the member, and the pointer ends
// with its removal or a clear.
ClanMemberData* ClanData::findMember(int64_t memberId)
{
    for (const auto& member : members) {
        if (member->id == memberId)
            return member.get();
    }
    return nullptr;
}

ClanData& shownClanData() { return records().shown; }
ClanData& ownClanData() { return records().own; }

void sortClanMembers()
{
    auto& members = records().shown.members;
    // Only the owning pointers change places, so a member's address stays valid through a sort.
    // The strict comparison is required by std::sort: equal members must compare false in both
    // directions.
    std::sort(members.begin(), members.end(),
              [](const auto& a, const auto& b) { return a->trophies > b->trophies; });
}

void setClanDataListener(ClanDataListener* listener) { records().listener = listener; }
ClanDataListener* clanDataListener() { return records().listener; }

void takeClanHeader(const th::Alliance::ClanHeaderRecord& header, const th::Alliance::DescriptionRecord* details,
                    int64_t ownClanId)
{
    // An own id of 0 stands for no clan and must not match a header, even one whose id is 0.
    const bool own = ownClanId != 0 && ownClanId == th::joinWords(header.idHigh, header.idLow);
    const std::string description = details != nullptr ? recordText(details->description) : std::string();
    ClanData& shown = records().shown;
    // The own clan's data may come again while it is shown, so its two extra values are kept;
    // another clan resets them.
    shown.clear(!own);
    copyHeader(shown, header, description);
    if (own) {
        records().own.clear(false);
        copyHeader(records().own, header, description);
    }
    if (ClanDataListener* listener = records().listener)
        listener->onClanDataReceived(own);
}

void takeClanMember(const th::Alliance::MemberRecord& record)
{
    // Adds without looking for the id, so a member sent twice is in the list twice.
    records().shown.members.push_back(std::make_unique<ClanMemberData>(makeMember(record)));
    memberChanged();
}

void updateClanMember(const th::Alliance::MemberRecord& record)
{
    // Built first because the joined id is needed for the search. An id that is not in the list is
    // ignored, and the listener hears nothing.
    ClanMemberData updated = makeMember(record);
    ClanMemberData* member = records().shown.findMember(updated.id);
    if (member == nullptr)
        return;
    *member = std::move(updated);
    memberChanged();
}

void takeMemberRole(int64_t memberId, int32_t role)
{
    // Goes on after a match so that each entry with the id gets the role. The listener is told
    // even when no entry matched.
    for (const auto& member : records().shown.members) {
        if (member->id == memberId)
            member->role = role;
    }
    if (ClanDataListener* listener = records().listener)
        listener->onMemberRoleChanged(memberId, role);
}

void removeClanMember(int64_t memberId)
{
    ClanData& shown = records().shown;
    auto& members = shown.members;
    const auto end = std::remove_if(members.begin(), members.end(),
                                    [memberId](const auto& member) { return member->id == memberId; });
    if (end == members.end())
        return;
    members.erase(end, members.end());
    // The announced count follows the list: 3 of 3 members become 2 of 2, so the listener hears
    // that the list is complete.
    shown.memberCount = static_cast<int32_t>(members.size());
    memberChanged();
}

void takeClanChest(const th::Alliance::ChestRecord& chest)
{
    // The chest is not stored; with no listener registered it is gone.
    if (ClanDataListener* listener = records().listener)
        listener->onClanChestReceived(chest);
}

void takeOwnClanSettings(const std::string& description, int32_t badge, int32_t clanType, int32_t requiredTrophies,
                         int32_t region)
{
    // Name, trophies and member count stay as they were, and the shown record and its listener are
    // not touched.
    ClanData& own = records().own;
    own.description = description;
    own.badge = badge;
    own.open = clanType == 1;
    own.requiredTrophies = requiredTrophies;
    own.region = region;
}

void resetClanRecords()
{
    // Both are emptied in place, so references from shownClanData and ownClanData stay valid. The
    // listener stays registered.
    records().shown.clear(true);
    records().own.clear(true);
}

} // namespace kv
