#pragma once

#include <cstdint>
#include <string>

#include "online/services/ClientServices.h"

class QuillonMessage;
class StreamEntry;

namespace kv {

// A clan's settings as the clan form hands them over: join type 1 (open) or
// 2, required trophies, region code and badge. The name goes only with a
// creation.
struct ClanSettingsRequest {
    std::string name;
    std::string description;
    int32_t joinType = 1;
    int32_t requiredTrophies = 0;
    int32_t region = 0;
    int32_t badge = 0;
};

}  // namespace kv

// The clan service: requests of the clan screens and the records the clan
// callbacks receive.
namespace th::Alliance {

struct SearchRecord {
    const char* nameFilter = ""; // empty: no filter
    int32_t minimumMembers = 0;
    int32_t maximumMembers = 50;
    int32_t searchValueB = 0;
    int32_t minimumScore = 0;
    int32_t searchValueA = 0;
    int32_t location = 0;
    uint8_t joinableOnly = 0;
};

struct ClanHeaderRecord {
    int32_t idHigh = -1;
    int32_t idLow = -1;
    const char* name = nullptr;
    int32_t badge = -1;
    int32_t clanType = 0;
    int32_t memberCount = 0;
    int32_t score = 0;
    int32_t requiredScore = 0;
    int32_t h1 = 0, h2 = 0, h3 = 0, h4 = 0;
    int32_t donations = 0;
    int32_t h6 = 0;
    int32_t location = 0;
    int32_t h7 = 0;
};
struct DescriptionRecord {
    const char* description = nullptr;
    int32_t memberCount = 0;
};
struct MemberRecord {
    int32_t idHigh = -1, idLow = -1;
    int32_t extraHigh = -1, extraLow = -1; // -1, -1 when absent
    const char* name = nullptr;
    const char* secondText = nullptr; // null when absent
    int32_t flag1 = 0, flag2 = 0;
    int32_t values[14] = {}; // value1 .. value14
};
struct ChestRecord {
    uint8_t present = 0;
    int32_t clanHigh = -1, clanLow = -1; // -1, -1 for a refresh
    // The chest: state (0 inactive, 1 active, 2 completed), seconds left,
    // points, chest id, start, end, event and next event times.
    int32_t state = -1;
    int32_t timeLeft = 0;
    int32_t points = 0;
    int32_t chestId = -1;
    int32_t startTime = 0;
    int32_t endTime = 0;
    int32_t eventTime = -1;
    int32_t nextEventTime = -1;
    int32_t divisor = 1;
    int32_t ownClanCrowns = 0; // the refresh's chest value; 0 with clan data
    int32_t ownMemberValue = -1; // the own wait; -1: not a member, or a refresh
};
// The own clan's settings changed (code 14); the name is never sent.
struct SettingsChangeRecord {
    const char* name = nullptr;
    const char* description = nullptr;
    int32_t clanType = 0;
    int32_t requiredScore = 0;
    int32_t location = 0;
    int32_t badge = 0;
};
struct StreamHeaderRecord {
    int32_t idHigh = -1, idLow = -1;
    int32_t type = 0;
    const char* senderName = nullptr;
    int32_t senderNameSize = 0; // length + 1, 0 without name
    int32_t senderHigh = -1, senderLow = -1;
    int32_t senderValueB = 0;
    int32_t senderValueA = 0;
    int32_t ageSeconds = 0;
    uint8_t idFlag = 0; // bit 30 of the entry id's high word
    uint8_t flagA = 0;
};
struct ChatRecord {
    const char* text = nullptr;
    int32_t size = 0;
};
struct EventRecord {
    int32_t eventKind = 0;
    const char* targetName = nullptr;
    int32_t targetHigh = -1, targetLow = -1;
};
struct JoinRequestRecord {
    int32_t state = 0;
    const char* secondText = nullptr;
    const char* message = nullptr;
};
struct CardRequestRecord {
    int32_t requestValue = 0;
    int32_t donatedCapacity = 0;
    int32_t ownDonations = 0;
    int32_t card = -1;
};
// A friendly battle posted to the clan; taken ones name the opponent.
struct ChallengeRecord {
    const char* message = nullptr;
    const char* secondText = nullptr;
    int32_t challengeValue = 0;
    uint8_t flag = 0; // the entry's flag V
    int32_t opponentHigh = -1, opponentLow = -1;
};
// A battle replay shared in the clan stream (code 16): the replay's kind and
// id, the sharer's line, the battle log (JSON), the replay's three content
// versions, its views and shares, and the key its fetch needs.
struct ReplayShareRecord {
    int32_t replayKind = 0;
    int32_t replayHigh = -1, replayLow = -1;
    const char* message = nullptr;
    const char* battleLog = nullptr;
    int32_t versions[3] = {};
    int32_t views = 0;
    int32_t shares = 0;
    int32_t replayKey = 0;
};
// A friendly battle's result (code 11): its battle log, the replay's three
// content versions and views, and the replay (absent: -1 ids).
struct ChallengeResultRecord {
    const char* battleLog = nullptr;
    int32_t versions[3] = {};
    int32_t views = 0;
    uint8_t hasReplay = 0;
    int32_t replayHigh = -1, replayLow = -1;
    int32_t replayKey = 0;
};
struct RoleRecord {
    int32_t idHigh = -1, idLow = -1;
    int32_t role = 0;
};
struct RemovedMemberRecord {
    int32_t idHigh = -1, idLow = -1;
};

// Data codes.
enum : int32_t {
    DATA_LIST_ENTRY = 0, DATA_CHAT = 1, DATA_EVENT = 2, DATA_JOIN_REQUEST = 3, DATA_CLAN = 4, DATA_CHEST = 5,
    DATA_CROWN_CHEST = 6, DATA_MEMBER = 7, DATA_MEMBER_UPDATE = 8, DATA_OPEN_CHALLENGE = 9,
    DATA_TAKEN_CHALLENGE = 10, DATA_CHALLENGE_RESULT = 11, DATA_ROLE = 12, DATA_MEMBER_REMOVED = 13,
    DATA_SETTINGS = 14, DATA_CARD_REQUEST = 15, DATA_REPLAY = 16
};

void setCallbacks(DataCallback data, DirectCallback direct);
void clearCallbacks();

void searchAlliances(const SearchRecord& record);
void askForAllianceData(int32_t idHigh, int32_t idLow);
void askForJoinableAlliances();
void joinAlliance(int32_t idHigh, int32_t idLow, int32_t joinValue, const char* message);
void leaveAlliance();
// Founds a clan (CreateAllianceMessage); the answer is the clan's data or the
// direct callback 1 with the failure's status. Dropped while not running.
void createAlliance(const kv::ClanSettingsRequest& request);
// The own clan's settings without its name (ChangeAllianceSettingsMessage).
void changeAllianceSettings(const kv::ClanSettingsRequest& request);
void respondToJoinRequest(int32_t idHigh, int32_t idLow, int32_t accept);
void changeMemberRole(int32_t idHigh, int32_t idLow, int32_t role);
void chat(const char* text);
void donate(int32_t idHigh, int32_t idLow, int32_t spellId);
// These travel as commands in the next end turn.
void requestSpells(int32_t spellId);
// True when the kick was submitted (false: not running or refused).
bool kickMember(int32_t idHigh, int32_t idLow, const char* text);
void shareReplay(int32_t idHigh, int32_t idLow, const char* text);
// A mail to the own clan (LogicSendAllianceMailCommand): the text and an
// empty second text; the clan id names the clan shown, the command needs none.
void sendAllianceMail(int32_t idHigh, int32_t idLow, const char* text);
// A friendly battle challenge posted to the clan; flag: two against two.
// True when the challenge was submitted (false: not running or refused).
bool sendChallenge(int32_t flag, const char* text);
// Takes a clan mate's posted challenge; cancels the player's own.
void acceptChallenge(int32_t idHigh, int32_t idLow);
void cancelChallenge();
// Shares a TV replay into the clan stream (a command in the next end turn).
void shareTvReplay(int32_t idHigh, int32_t idLow, int32_t firstValue, int32_t secondValue, const char* text);

// Handlers, called by the session's dispatch through the service seam.
// True when the message type belongs to the clan service.
bool handleMessage(QuillonMessage& message);
void handleStreamCount(int32_t count);
void handleStreamEntry(const StreamEntry& entry);

} // namespace th::Alliance
