/*
 * Maps an entry type number to a new, empty object of the matching class. The caller receives
 * ownership through the base pointer and then calls decode on it, which dispatches to the derived
 * class. Since the base decode does not read a type, the number has to be known before the object
 * is made.
 */
#include "protocol/wire/avatarstream/AvatarStreamEntryFactory.h"

#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceInvitationAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceMailAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"
#include "protocol/wire/avatarstream/DeviceLinkedStreamEntry.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/JoinAllianceResponseAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/SurvivalStreamEntry.h"
#include "protocol/wire/avatarstream/TournamentStreamEntry.h"

// For example, 4 gives an AllianceInvitationAvatarStreamEntry and 12 an
// AdminMessageAvatarStreamEntry, both still holding their default values.
std::unique_ptr<AvatarStreamEntry> AvatarStreamEntryFactory::createAvatarStreamEntryByType(int32_t type)
{
    switch (type) {
    // One class serves two type numbers, so it is given the requested type; the other classes take
    // no argument. Case labels must be distinct, so reusing a type number for a new kind fails to
    // compile.
    case BattleReportStreamEntry::NPC_ENTRY_TYPE:
    case BattleReportStreamEntry::ENTRY_TYPE: return std::make_unique<BattleReportStreamEntry>(type);
    case JoinAllianceResponseAvatarStreamEntry::ENTRY_TYPE: return std::make_unique<JoinAllianceResponseAvatarStreamEntry>();
    case AllianceInvitationAvatarStreamEntry::ENTRY_TYPE: return std::make_unique<AllianceInvitationAvatarStreamEntry>();
    case AllianceKickOutStreamEntry::ENTRY_TYPE: return std::make_unique<AllianceKickOutStreamEntry>();
    case AllianceMailAvatarStreamEntry::ENTRY_TYPE: return std::make_unique<AllianceMailAvatarStreamEntry>();
    case DonationReceivedStreamEntry::ENTRY_TYPE: return std::make_unique<DonationReceivedStreamEntry>();
    case DeviceLinkedStreamEntry::ENTRY_TYPE: return std::make_unique<DeviceLinkedStreamEntry>();
    case TournamentStreamEntry::ENTRY_TYPE: return std::make_unique<TournamentStreamEntry>();
    case SurvivalStreamEntry::ENTRY_TYPE: return std::make_unique<SurvivalStreamEntry>();
    case AdminMessageAvatarStreamEntry::ENTRY_TYPE: return std::make_unique<AdminMessageAvatarStreamEntry>();
    case FriendlyChallengeAvatarStreamEntry::ENTRY_TYPE: return std::make_unique<FriendlyChallengeAvatarStreamEntry>();
    // An unlisted type yields null, so the caller must check the result before using it. A new
    // kind needs its own case above to be created at all.
    default: return nullptr;
    }
}
