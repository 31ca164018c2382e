#include "online/social/AvatarReceivers.h"

#include "online/services/Avatar.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanStream.h"
#include "online/social/SocialData.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/Inbox.h"

#include <ctime>
#include "online/web/WebProfile.h"

namespace kv {
namespace {

// Set while a friend's challenge is being answered.
constexpr int32_t kChallengeBeingAnswered = 0x10000000;

bool isInSocialSource(int32_t index, int64_t playerId)
{
    for (const SocialPlayer& player : SocialData::source(index)) {
        if (player.playerId == playerId)
            return true;
    }
    return false;
}

void onNewFriendlyChallenge(const th::Avatar::StreamHeaderRecord& entry)
{
    if ((webProfile().flags & kChallengeBeingAnswered) != 0)
        return;
    const int64_t challenger = th::joinWords(entry.senderHigh, entry.senderLow);
    if (findSocialRelation(challenger) >= 0) {
        webProfile().flags |= kChallengeBeingAnswered;
        th::Avatar::verifyFriendlyChallenge(entry.senderHigh, entry.senderLow, entry.idHigh, entry.idLow);
    } else {
        th::Avatar::rejectNonFriendChallenge(entry.senderHigh, entry.senderLow, entry.idHigh, entry.idLow);
    }
}

int32_t inboxNow() { return static_cast<int32_t>(std::time(nullptr)); }

} // namespace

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
    switch (code) {
    case 2:
        onClanJoined();
        return;
    case th::Avatar::DATA_DONATION:
        ReceivedDonations::add(static_cast<const th::Avatar::StreamHeaderRecord*>(record),
                               static_cast<const th::Avatar::DonationRecord*>(second));
        return;
    case th::Avatar::DATA_CHALLENGE: {
        const auto* entry = static_cast<const th::Avatar::StreamHeaderRecord*>(record);
        if (FriendlyChallengeList::addOrUpdate(entry, static_cast<const th::Avatar::ChallengeRecord*>(second)))
            onNewFriendlyChallenge(*entry);
        return;
    }
    case th::Avatar::DATA_ENTRY_REMOVED:
        if (record != nullptr) {
            const auto* id = static_cast<const th::Avatar::IdRecord*>(record);
            FriendlyChallengeList::remove(th::joinWords(id->high, id->low));
        }
        return;
    case th::Avatar::DATA_KICK_OUT:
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

void onAvatarDirect(int32_t code, int32_t a, int32_t)
{
    switch (code) {
    case 0:
        onClanLeft();
        return;
    case 2:
        ReceivedDonations::announce(a);
        return;
    case 3:
        FriendlyChallengeList::announce(a);
        return;
    case 4:
        webProfile().flags |= 0x8000000;
        return;
    default:
        return;
    }
}

void registerAvatarCallbacks() { th::Avatar::setCallbacks(onAvatarData, onAvatarDirect); }
void unregisterAvatarCallbacks() { th::Avatar::clearCallbacks(); }

} // namespace kv
