/*
 * Applies what the avatar service reports to the game: the home avatar's name, clan and gold, the
 * donation and challenge lists, the inbox and the profile flags. Two entry points, one for records
 * and one for plain integers, first route the code to its store and then pass it on to the avatar
 * listener. Records arrive as untyped pointers, so the code alone decides the type each is cast
 * to. A new friendly challenge is checked against the social data and then verified or rejected.
 */
#include "online/social/AvatarReceivers.h"

#include "online/services/Avatar.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanStream.h"
#include "online/social/SocialData.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/Inbox.h"

#include <ctime>
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/home/LogicHome.h"
#include "online/social/SocialReceivers.h"
#include "online/web/WebProfile.h"
#include "platform/analytics/Analytics.h"
#include "protocol/session/SessionCallbacks.h"

namespace kv {
namespace {

// Set while a friend's challenge is being answered.
constexpr int32_t kChallengeBeingAnswered = 0x10000000;

// A linear search by player id through one source of the social data.
bool isInSocialSource(int32_t index, int64_t playerId)
{
    for (const SocialPlayer& player : SocialData::source(index)) {
        if (player.playerId == playerId)
            return true;
    }
    return false;
}

void onNewFriendlyChallenge(const th::Avatar::StreamHeaderRecord& entry, const th::Avatar::ChallengeRecord* data)
{
    // One challenge is handled at a time: while the bit is set, a further one is neither verified
    // nor rejected here, though the challenge list already holds it.
    if ((webProfile().flags & kChallengeBeingAnswered) != 0)
        return;
    const int64_t challenger = th::joinWords(entry.senderHigh, entry.senderLow);
    // Relations are 1, 2 or 4 and a stranger is -1, so the sign is the whole test.
    if (findSocialRelation(challenger) >= 0) {
        // Set before the request goes out and the game host is told, so a challenge that arrives
        // during either call already finds the bit.
        webProfile().flags |= kChallengeBeingAnswered;
        th::Avatar::verifyFriendlyChallenge(entry.senderHigh, entry.senderLow, entry.idHigh, entry.idLow);
        // The host gets empty text or 0 for what the entry leaves out, never a null pointer.
        socialGameHost().friendlyChallengeReceived(
            challenger, th::joinWords(entry.idHigh, entry.idLow), entry.senderName != nullptr ? entry.senderName : "",
            data != nullptr ? data->valueF : 0,
            data != nullptr && data->message != nullptr ? data->message : "");
    } else {
        th::Avatar::rejectNonFriendChallenge(entry.senderHigh, entry.senderLow, entry.idHigh, entry.idLow);
    }
}

int32_t inboxNow() { return static_cast<int32_t>(std::time(nullptr)); }

// The modifier the current home holds for its avatar; null without a home.
LogicAvatarModifier* homeAvatarModifier()
{
    // Asked for anew on each event and not kept, because the current home can change or be absent
    // between two events.
    LogicHome* home = socialGameHost().currentHome();
    return home != nullptr ? home->getAvatarModifier() : nullptr;
}

// Declared ahead because the two public receivers call them before their definitions; both unnamed
// namespace blocks are the same one within this source.
void routeAvatarData(int32_t code, const void* record, const void* second);
void routeAvatarDirect(int32_t code, int32_t a, int32_t b);

} // namespace

// The order decides for a player who is in several sources: one in both 1 and 0 gives 1. The
// result is not the source index, since source 0 answers 4.
int32_t findSocialRelation(int64_t playerId)
{
    if (isInSocialSource(1, playerId))
        return 1;
    if (isInSocialSource(2, playerId))
        return 2;
    if (isInSocialSource(0, playerId))
        return 4;
    return -1;
}

void onAvatarData(int32_t code, const void* record, const void* second)
{
    // Routing comes first, so the listener finds the stores already updated when it hears the
    // code. It is also looked up after the routing, so a listener set or cleared on the way
    // counts.
    routeAvatarData(code, record, second);
    if (th::Avatar::Listener* listener = th::Avatar::getListener())
        listener->avatarDataReceived(code, record, second);
}

void onAvatarDirect(int32_t code, int32_t a, int32_t b)
{
    routeAvatarDirect(code, a, b);
    if (th::Avatar::Listener* listener = th::Avatar::getListener())
        listener->avatarDirectCallback(code, a, b);
}

namespace {

// Picks the record type by code. A code without a case does nothing here but still reaches the
// listener through onAvatarData.
void routeAvatarData(int32_t code, const void* record, const void* second)
{
    switch (code) {
    case th::Avatar::DATA_NAME_CHECK:
        if (record != nullptr) {
            const auto* check = static_cast<const th::Avatar::NameCheckRecord*>(record);
            th::log(String::format("Avatar name check: %d", check->errorCode).c_str());
        }
        return;
    case 1:
        if (record != nullptr) {
            const auto* name = static_cast<const Zenthar::AvatarNameRecord*>(record);
            // Without a home there is no avatar to rename and the record is dropped.
            if (LogicAvatarModifier* modifier = homeAvatarModifier())
                modifier->setName(String(name->name != nullptr ? name->name : ""), name->nameSet ? 1 : 0,
                                  name->changeCount);
        }
        return;
    case 2:
        if (record != nullptr) {
            const auto* clan = static_cast<const Zenthar::AvatarAllianceRecord*>(record);
            // The modifier is changed before onClanJoined below, so whoever hears of the new
            // membership can already read the clan from the avatar.
            if (LogicAvatarModifier* modifier = homeAvatarModifier())
                modifier->setAlliance(new LogicLong(clan->idHigh, clan->idLow),
                                      String(clan->name != nullptr ? clan->name : ""), clan->badge, clan->role);
            // Reported once the server made it so, not when a button asked.
            if (clan->role == LogicJoinAllianceCommand::ROLE_LEADER)
                Analytics::logCreateClan();
            else
                Analytics::logJoinClan();
        }
        // Runs even without a record or a home, so the shown clan is forgotten in those cases too.
        onClanJoined();
        return;
    case th::Avatar::DATA_DONATION:
        ReceivedDonations::add(static_cast<const th::Avatar::StreamHeaderRecord*>(record),
                               static_cast<const th::Avatar::DonationRecord*>(second));
        return;
    case th::Avatar::DATA_CHALLENGE: {
        const auto* entry = static_cast<const th::Avatar::StreamHeaderRecord*>(record);
        const auto* data = static_cast<const th::Avatar::ChallengeRecord*>(second);
        // The list answers true for an entry to be treated as new; an update of a known one raises
        // no second verification. The entry is dereferenced only after that answer.
        if (FriendlyChallengeList::addOrUpdate(entry, data))
            onNewFriendlyChallenge(*entry, data);
        return;
    }
    case th::Avatar::DATA_ENTRY_REMOVED:
        if (record != nullptr) {
            const auto* id = static_cast<const th::Avatar::IdRecord*>(record);
            const int64_t entryId = th::joinWords(id->high, id->low);
            // The host hears of a removal only when the list really held the entry.
            if (FriendlyChallengeList::remove(entryId))
                socialGameHost().friendlyChallengeRemoved(entryId);
        }
        return;
    case th::Avatar::DATA_CHALLENGE_FAILED:
        if (record != nullptr) {
            const auto* failed = static_cast<const th::Avatar::ChallengeFailedRecord*>(record);
            socialGameHost().friendlyChallengeFailed(failed->reason, th::joinWords(failed->firstHigh, failed->firstLow),
                                                     th::joinWords(failed->secondHigh, failed->secondLow));
        }
        return;
    case th::Avatar::DATA_CHALLENGE_ACCEPTED:
        socialGameHost().friendlyChallengeAccepted();
        return;
    case th::Avatar::DATA_KICK_OUT:
        // The inbox items take the time of their arrival as an argument, read once per call.
        Inbox::addKickOut(static_cast<const th::Avatar::StreamHeaderRecord*>(record),
                          static_cast<const th::Avatar::KickOutRecord*>(second), inboxNow());
        return;
    case th::Avatar::DATA_CLAN_MAIL:
        Inbox::addClanMail(static_cast<const th::Avatar::StreamHeaderRecord*>(record),
                           static_cast<const th::Avatar::ClanMailRecord*>(second), inboxNow());
        return;
    case th::Avatar::DATA_ADMIN_MESSAGE:
        Inbox::addAdminMessage(static_cast<const th::Avatar::StreamHeaderRecord*>(record),
                               static_cast<const th::Avatar::AdminMessageRecord*>(second), inboxNow());
        return;
    case th::Avatar::DATA_INBOX_COUNT:
        if (record != nullptr)
            Inbox::setUnreadCount(static_cast<const th::Avatar::InboxCountRecord*>(record)->count);
        return;
    case th::Avatar::DATA_INBOX_ITEM:
        Inbox::addListItem(static_cast<const th::Avatar::InboxItemRecord*>(record), inboxNow());
        return;
    default:
        return;
    }
}

void routeAvatarDirect(int32_t code, int32_t a, int32_t b)
{
    switch (code) {
    case 0: {
        // a and b are the high and low words of the clan id. The id lives on this stack frame, so
        // leaveAlliance can use the pointer only during the call.
        const LogicLong clan(a, b);
        if (LogicAvatarModifier* modifier = homeAvatarModifier())
            modifier->leaveAlliance(&clan);
        // Comes after the avatar has left the clan, and runs without a home as well, so that
        // messages and clan records are cleared in either case.
        onClanLeft();
        return;
    }
    case 1:
        if (LogicAvatarModifier* modifier = homeAvatarModifier())
            modifier->spendGold(b, a, 0);
        return;
    case 2:
        ReceivedDonations::announce(a);
        return;
    case 3:
        FriendlyChallengeList::announce(a);
        return;
    case 4:
        // Bit 27 of the profile flags, the one below the challenge bit, so the two do not disturb
        // each other.
        webProfile().flags |= 0x8000000;
        return;
    case th::Avatar::DIRECT_CHALLENGE_CANCELLED:
        socialGameHost().friendlyChallengeCancelled();
        return;
    case th::Avatar::DIRECT_AVATAR_LIST:
        th::log(String::format("Avatar Incoming List: %d", a).c_str());
        return;
    default:
        return;
    }
}

} // namespace

void registerAvatarCallbacks() { th::Avatar::setCallbacks(onAvatarData, onAvatarDirect); }
void unregisterAvatarCallbacks()
{
    // The listener goes together with the callbacks, so it has to be set again after the next
    // registration.
    th::Avatar::clearCallbacks();
    th::Avatar::setListener(nullptr);
}

} // namespace kv
