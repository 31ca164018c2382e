#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/services/ActivityLog.h"
#include "online/social/ClanData.h"

// The clan stream and clan data as the social screens read them: one list of
// social messages in arrival order, the last clan search, and the toasts some
// clan results show. Filled by the clan callbacks; main thread only.
namespace kv {

class SocialMessage {
public:
    // Kinds of the stream's lines.
    static constexpr int32_t KIND_CHAT = 0;
    static constexpr int32_t KIND_REPLAY = 4;
    static constexpr int32_t KIND_FRIENDLY_BATTLE = 6;
    static constexpr int32_t KIND_FRIENDLY_RESULT = 8;
    static constexpr int32_t KIND_JOIN_REQUEST = 9;
    static constexpr int32_t KIND_REQUEST_SPELL = 11;

    virtual ~SocialMessage();

    int64_t senderId = 0;
    int64_t messageId = 0;
    std::string text;
    std::string senderName;
    int32_t senderValue = 0;
    int32_t time = 0; // Unix seconds when posted
    int32_t kind = KIND_CHAT;
    uint8_t flag = 0;
};

class SocialMessageJoinRequest : public SocialMessage {
public:
    int32_t requestState = 0;
    std::string responseText;
};

class SocialMessageFriendlyBattle : public SocialMessage {
public:
    uint8_t challengeFlag = 0;
    std::string opponentName;
};

// A battle replay shared in the clan (kind 4, 2 or 4 players; players 0 and
// 2 one side, 1 and 3 the other) or a friendly battle's result (kind 8, 2
// players). The battle record holds what the playback is handed.
class SocialMessageReplay : public SocialMessage {
public:
    th::ActivityLog::BattleReplay battle;
    int32_t replayKind = 0;
    int32_t replayHigh = -1, replayLow = -1;
    int32_t replayKey = 0;
    int32_t versions[3] = {};
    int32_t views = 0;
    int32_t shares = 0;
    bool hasReplay = true;

    int64_t replayId() const;
};

class SocialMessageFriendlyBattleResults : public SocialMessageReplay {};

class SocialMessageRequestSpell : public SocialMessage {
public:
    int32_t donatedCapacity = 0;
    int32_t requestValue = 0;
    int32_t ownDonationCount = 0;
    int32_t requestedCard = -1;
};

// The social timeline widget registers itself here.
class ClanListener {
public:
    virtual ~ClanListener();
    virtual void onSocialMessageAdded(SocialMessage* message, int32_t kind) = 0;
    virtual void onSocialMessageUpdated(SocialMessage* message, int32_t kind) = 0;
    // Called before the removed message is deleted.
    virtual void onSocialMessagesChanged(SocialMessage* message) = 0;
};

// What the clan store needs of the running game: the clock, whether the hub
// is the top state, toasts and the language table's texts. The default
// answers with the system clock, no hub, no toasts and the language table.
class ClanStreamHost {
public:
    virtual ~ClanStreamHost();
    virtual int32_t nowSeconds();
    virtual bool isHubOnTop();
    virtual void showToast(int32_t style, int32_t subStyle, float seconds, const std::string& text);
    virtual std::string localizedText(int32_t index);
    // Joined (true) or left a clan: an open clan search closes.
    virtual void clanMembershipChanged(bool joined);
};

struct ClanListEntry {
    int64_t clanId = 0;
    std::string name;
    int32_t badge = -1;
    int32_t clanType = 0;
    int32_t memberCount = 0;
    int32_t score = 0;
    int32_t requiredScore = 0;
    int32_t location = 0;
};

// Borrowed; null restores the default.
void setClanStreamHost(ClanStreamHost* host);
void setClanListener(ClanListener* listener);

// The clan data and direct callbacks' receivers (codes of the clan service).
void onClanStreamData(int32_t code, const void* record, const void* second);
void onClanStreamDirect(int32_t code, int32_t a, int32_t b);

const std::vector<std::unique_ptr<SocialMessage>>& socialMessages();
SocialMessage* findSocialMessage(int64_t messageId);
// True when a shared replay (kind 4) in the stream holds this replay id.
bool isReplayInClanStream(int64_t replayId);
// Every request for this card is announced again to the clan listener (a
// donation changed what the player can give); false when none asks for it.
bool notifyCardRequestsOf(int32_t card);
const std::vector<ClanListEntry>& clanList();
// The announced size a server count may reserve at most.
constexpr int32_t MAX_ANNOUNCED_ENTRIES = 1000;

// Bit 4: a new clan list arrived (the social timeline clears it).
int32_t& socialRefreshFlags();

// The player's own open friendly challenge standing in the clan stream
// (0: none); the clan tab locks the hub's tabs while it stands.
int64_t selectedSocialEntry();
void setSelectedSocialEntry(int64_t messageId);
void clearSelectedSocialEntry();

// The members online (0 until the first count).
int32_t clanOnlineCount();

// Hears the own clan's settings changes (badge and the rest).
class ClanSettingsListener {
public:
    virtual ~ClanSettingsListener();
    virtual void onClanSettingsChanged(int32_t badge) = 0;
};
// Borrowed; states that unload empty the list.
void addClanSettingsListener(ClanSettingsListener* listener);
void clearClanSettingsListeners();

// Joined or left a clan; leaving deletes every social message.
void onClanJoined();
void onClanLeft();
// Session teardown: messages, clan list and online count forgotten.
void clearClanData();

} // namespace kv
