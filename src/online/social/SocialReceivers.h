#pragma once

#include <cstdint>
#include <string>

#include "online/social/ClanStream.h"

class LogicHome;

// The feature listeners the screens and menus register (one each, borrowed,
// cleared at session teardown): every clan and avatar callback reaches them
// after the game's stores took it.
namespace th::Alliance {
class Listener {
public:
    virtual ~Listener();
    virtual void allianceDataReceived(int32_t code, const void* record, const void* second) = 0;
    virtual void allianceDirectCallback(int32_t code, int32_t a, int32_t b) = 0;
};
void setListener(Listener* listener);
Listener* getListener();
} // namespace th::Alliance

namespace th::Avatar {
class Listener {
public:
    virtual ~Listener();
    virtual void avatarDataReceived(int32_t code, const void* record, const void* second) = 0;
    virtual void avatarDirectCallback(int32_t code, int32_t a, int32_t b) = 0;
};
void setListener(Listener* listener);
Listener* getListener();
} // namespace th::Avatar

namespace kv {

// What the social receivers need of the running game beyond the clan store's
// host: the current home, the matchmaking screen, the hub's social screen
// and its notices. The default has no home and shows nothing.
class SocialGameHost : public ClanStreamHost {
public:
    // Null without a home.
    virtual LogicHome* currentHome();
    // The clan's online count for the matchmaking screen (when it exists).
    virtual void clanMembersOnline(int32_t count);
    // A clan friendly battle ended (8 taken elsewhere, 9 cancelled): the
    // matchmaking screen, when on top, closes with its notice.
    virtual void clanFriendlyBattleEnded(int32_t code);
    // The hub's social screen shows the new online states (hub on top only).
    virtual void refreshSocialScreen();
    // A friend came online.
    virtual void showFriendOnline(const std::string& name);
    // The friendly-challenge menu's failure (reason 0-4, -1 other), removal
    // and cancel handling.
    virtual void friendlyChallengeFailed(int32_t reason, int64_t firstId, int64_t secondId);
    // A friend's verified challenge for the friendly challenge popup; the
    // server's word that a challenge was accepted (the battle follows).
    virtual void friendlyChallengeReceived(int64_t challengerId, int64_t challengeId, const std::string& name,
                                           int32_t value, const std::string& message);
    virtual void friendlyChallengeAccepted();
    virtual void friendlyChallengeRemoved(int64_t entryId);
    virtual void friendlyChallengeCancelled();
};

// Borrowed; also the clan store's host. Null restores the default.
void setSocialGameHost(SocialGameHost* host);
SocialGameHost& socialGameHost();

// The clan receivers: the clan store, the clan's members as social source
// 0, the matchmaking screen; then the clan listener.
void onAllianceData(int32_t code, const void* record, const void* second);
void onAllianceDirect(int32_t code, int32_t a, int32_t b);
void registerAllianceCallbacks();
void unregisterAllianceCallbacks();

// The menu waiting on a clan answer (borrowed, one at a time, null: none):
// it hears every clan callback last, after the stores and the session's
// listener.
void setCurrentAllianceListener(th::Alliance::Listener* listener);
th::Alliance::Listener* currentAllianceListener();

// The own avatar of the current home (false, -1 or 0 without one).
bool isInClan();
int32_t getClanRole();
int64_t getClanId();
bool isOwnClan(int64_t clanId);
// The sprite frame of a clan role's icon.
int32_t getClanRoleIcon(int32_t role);

// The merged social list rebuilt when marked, with the own avatar first;
// true when it was rebuilt.
bool refreshSocialPlayers();

} // namespace kv
