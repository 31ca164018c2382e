/*
 * Receives the clan callbacks and passes each one on in a fixed order: the game's stores, the
 * session's listener, then the menu set as current. On the way, clan headers and member records
 * fill social source 0, and direct codes are logged or turned into calls on the host. The running
 * game is reached through a replaceable SocialGameHost whose default does nothing, so callers need
 * no null check on the host itself. The own avatar found through it answers the clan questions and
 * supplies the own entry before a merge.
 */
#include "online/social/SocialReceivers.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/SocialData.h"

namespace th::Alliance {
Listener::~Listener() = default;
void setListener(Listener* listener) { listenerSlot<Listener>() = listener; }
Listener* getListener() { return listenerSlot<Listener>(); }
} // namespace th::Alliance

namespace th::Avatar {
Listener::~Listener() = default;
void setListener(Listener* listener) { listenerSlot<Listener>() = listener; }
Listener* getListener() { return listenerSlot<Listener>(); }
} // namespace th::Avatar

namespace kv {
namespace {

SocialGameHost*& socialHostSlot()
{
    static SocialGameHost* host = nullptr;
    return host;
}

const LogicClientAvatar* ownClientAvatar()
{
    LogicHome* home = socialGameHost().currentHome();
    return home != nullptr ? home->getAvatar() : nullptr;
}

// The clan's members become social source 0 only for the player's own clan.
void beginClanSource(const th::Alliance::ClanHeaderRecord* header, const th::Alliance::DescriptionRecord* description)
{
    // Another clan's header must still end the current source: with -1 set, addPlayer drops the
    // member records that follow, which would otherwise be appended to whichever list was filled
    // last.
    if (header == nullptr || !isOwnClan(th::joinWords(header->idHigh, header->idLow))) {
        SocialData::beginSource(-1, 0);
        return;
    }
    if (LogicHome* home = socialGameHost().currentHome()) {
        if (LogicClientAvatar* avatar = home->getAvatar()) {
            // A header without a name leaves the avatar's former clan name in place, while the
            // badge is taken in either case.
            if (header->name != nullptr)
                avatar->setAllianceName(String(header->name));
            avatar->setAllianceBadge(header->badge);
        }
    }
    // This count decides when addPlayer marks the merged list, so the description's number is
    // preferred and the header's used only without one.
    const int32_t members = description != nullptr ? description->memberCount : header->memberCount;
    SocialData::beginSource(SocialData::SOURCE_CLAN, members);
}

void addClanMember(const th::Alliance::MemberRecord* member)
{
    if (member == nullptr)
        return;
    SocialPlayer player;
    // Without the optional id every member would share -1, -1 and merge into
    // one entry: the avatar id stands in.
    const bool hasOptionalId = member->extraHigh >= 0 && member->extraLow >= 0;
    player.playerId = hasOptionalId ? th::joinWords(member->extraHigh, member->extraLow)
                                    : th::joinWords(member->idHigh, member->idLow);
    // Assigning a null pointer to a std::string is undefined. An empty name stays empty in
    // addPlayer as well, because no provider id is set here.
    player.name = member->name != nullptr ? member->name : "";
    player.score = member->values[2];
    // The result is 0 or 1 and never -1, so in a merge the clan's word on the status replaces the
    // one from the friend lists.
    player.status = member->flag2 != 0 ? 1 : 0;
    player.clanValueA = -1;
    player.clanValueB = 0;
    SocialData::addPlayer(player);
}

} // namespace

LogicHome* SocialGameHost::currentHome() { return nullptr; }
void SocialGameHost::clanMembersOnline(int32_t) {}
void SocialGameHost::clanFriendlyBattleEnded(int32_t) {}
void SocialGameHost::refreshSocialScreen() {}
void SocialGameHost::showFriendOnline(const std::string&) {}
void SocialGameHost::friendlyChallengeFailed(int32_t, int64_t, int64_t) {}
void SocialGameHost::friendlyChallengeRemoved(int64_t) {}
void SocialGameHost::friendlyChallengeCancelled() {}
void SocialGameHost::friendlyChallengeReceived(int64_t, int64_t, const std::string&, int32_t, const std::string&) {}
void SocialGameHost::friendlyChallengeAccepted() {}

void setSocialGameHost(SocialGameHost* host)
{
    socialHostSlot() = host;
    setClanStreamHost(host);
}

SocialGameHost& socialGameHost()
{
    // The fallback is static because a reference to it is returned.
    static SocialGameHost none;
    SocialGameHost* host = socialHostSlot();
    return host != nullptr ? *host : none;
}

// The code tells which record types stand behind the two untyped pointers, so each cast holds only
// under its own case. Codes without a case still reach the clan stream and both listeners.
void onAllianceData(int32_t code, const void* record, const void* second)
{
    switch (code) {
    case th::Alliance::DATA_CLAN:
        beginClanSource(static_cast<const th::Alliance::ClanHeaderRecord*>(record),
                        static_cast<const th::Alliance::DescriptionRecord*>(second));
        onClanStreamData(code, record, second);
        break;
    case th::Alliance::DATA_MEMBER:
        addClanMember(static_cast<const th::Alliance::MemberRecord*>(record));
        onClanStreamData(code, record, second);
        break;
    default:
        onClanStreamData(code, record, second);
        break;
    }
    if (th::Alliance::Listener* listener = th::Alliance::getListener())
        listener->allianceDataReceived(code, record, second);
    // Looked up only after the session's listener has returned, so a menu set or removed in that
    // call already counts for this callback.
    if (th::Alliance::Listener* menu = currentAllianceListener())
        menu->allianceDataReceived(code, record, second);
}

// What a and b mean depends on the code; for code 0, a is the number of clan members online. The
// switch serves the stores and the host, and both listeners are called afterwards whatever the
// code was.
void onAllianceDirect(int32_t code, int32_t a, int32_t b)
{
    switch (code) {
    case 0:
        th::log(String::format("Alliance Status: %d Users Online", a).c_str());
        // The clan stream takes the count before the social screen is told to refresh.
        onClanStreamDirect(code, a, b);
        if (socialGameHost().isHubOnTop())
            socialGameHost().refreshSocialScreen();
        socialGameHost().clanMembersOnline(a);
        break;
    case 1:
        // A failed creation is only logged here and does not go to the clan stream; the listeners
        // below still hear of it.
        th::log(String::format("Alliance Create FAILED: %d", a).c_str());
        break;
    case 2:
        onClanStreamDirect(code, a, b);
        th::log(String::format("Alliance Incoming List: %d", a).c_str());
        break;
    case 3:
        th::log(String::format("Alliance Join FAILED: %d", a).c_str());
        onClanStreamDirect(code, a, b);
        break;
    case 4:
        th::log(String::format("Alliance Join REQ FAILED: %d", a).c_str());
        onClanStreamDirect(code, a, b);
        break;
    case 8:
    case 9:
        onClanStreamDirect(code, a, b);
        socialGameHost().clanFriendlyBattleEnded(code);
        break;
    default:
        onClanStreamDirect(code, a, b);
        break;
    }
    if (th::Alliance::Listener* listener = th::Alliance::getListener())
        listener->allianceDirectCallback(code, a, b);
    if (th::Alliance::Listener* menu = currentAllianceListener())
        menu->allianceDirectCallback(code, a, b);
}

static th::Alliance::Listener*& currentAllianceSlot()
{
    static th::Alliance::Listener* listener = nullptr;
    return listener;
}

void setCurrentAllianceListener(th::Alliance::Listener* listener) { currentAllianceSlot() = listener; }
th::Alliance::Listener* currentAllianceListener() { return currentAllianceSlot(); }

// The frames do not follow the order of the roles: 2, 3 and 4 give 356, 354 and 355. Any other
// value, including the -1 getClanRole returns without a clan, gives 353.
int32_t getClanRoleIcon(int32_t role)
{
    switch (role) {
    case 2: return 356;
    case 3: return 354;
    case 4: return 355;
    default: return 353;
    }
}

void registerAllianceCallbacks() { th::Alliance::setCallbacks(onAllianceData, onAllianceDirect); }

// The callbacks are cleared before the borrowed listeners are let go, so neither pointer is kept
// past this call.
void unregisterAllianceCallbacks()
{
    th::Alliance::clearCallbacks();
    th::Alliance::setListener(nullptr);
    setCurrentAllianceListener(nullptr);
}

bool isInClan()
{
    const LogicClientAvatar* avatar = ownClientAvatar();
    return avatar != nullptr && avatar->isInAlliance();
}

int32_t getClanRole()
{
    const LogicClientAvatar* avatar = ownClientAvatar();
    return avatar != nullptr && avatar->isInAlliance() ? avatar->getAllianceRole() : -1;
}

int64_t getClanId()
{
    const LogicClientAvatar* avatar = ownClientAvatar();
    // An avatar in a clan may still have no id object, so the pointer is tested before it is read
    // below.
    if (avatar == nullptr || !avatar->isInAlliance() || avatar->getAllianceId() == nullptr)
        return 0;
    const LogicLong& id = *avatar->getAllianceId();
    return th::joinWords(id.higherInt, id.lowerInt);
}

// getClanId returns 0 without a clan; without the first test, an id of 0 would pass as the own
// clan for a player who has none.
bool isOwnClan(int64_t clanId) { return clanId != 0 && clanId == getClanId(); }

bool refreshSocialPlayers()
{
    // refresh makes the same test, but asking here first avoids building the own entry when
    // nothing is to be rebuilt.
    if (!SocialData::isMarked())
        return false;
    // Without an avatar, the own entry set by an earlier call is used again.
    if (const LogicClientAvatar* avatar = ownClientAvatar()) {
        SocialPlayer own;
        own.playerId = th::joinWords(avatar->getAvatarId()->higherInt, avatar->getAvatarId()->lowerInt);
        own.name = avatar->getName().c_str();
        own.score = avatar->getScore();
        own.secondValue = avatar->getLastSeasonScore();
        own.clanName = avatar->getAllianceName().c_str();
        // The -1 counts as unset in fillMissing, so a source that lists the own player can still
        // supply a value.
        own.clanValueA = avatar->isInAlliance() ? avatar->getAllianceBadge() : -1;
        SocialData::setOwnPlayer(own);
    }
    return SocialData::refresh();
}

} // namespace kv
