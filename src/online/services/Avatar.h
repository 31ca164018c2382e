#pragma once

#include <cstdint>

#include "online/services/ClientServices.h"

class AvatarStreamEntry;
class QuillonMessage;

// The player's own account: the personal stream, friendly challenges between
// friends, and moving the account to another device.
namespace th::Avatar {

struct StreamHeaderRecord {
    int32_t idHigh = -1, idLow = -1;
    int32_t type = 0;
    const char* senderName = nullptr;
    int32_t senderNameSize = 0;
    int32_t senderHigh = -1, senderLow = -1;
    int32_t senderValue = 0;
    int32_t ageSeconds = 0;
    uint8_t secondFlag = 0;
    uint8_t newFlag = 0;
};
struct DonationRecord {
    int32_t spellId = -1;
    int32_t count = 0;
};
struct ChallengeRecord {
    int32_t valueF = 0;
    const char* message = nullptr;
};
struct ChallengeFailedRecord {
    int32_t reason = -1; // 0..4, -1 for any other
    int32_t firstHigh = -1, firstLow = -1;
    int32_t secondHigh = -1, secondLow = -1;
};

// Inbox entries: a clan kick-out (9), clan mail (10), an administrator message (11).
struct KickOutRecord {
    const char* message = nullptr;
    const char* clanName = nullptr;
    int32_t badge = -1;
};
struct ClanMailRecord {
    const char* mailText = nullptr;
    const char* secondText = nullptr;
    const char* clanName = nullptr;
    int32_t badge = -1;
};
struct AdminMessageRecord {
    const char* title = nullptr;
    const char* unused = nullptr;
};

// One item of the inbox list: the entry's third text, then its second.
struct InboxItemRecord {
    const char* text = nullptr;
    const char* extra = nullptr;
};
struct InboxCountRecord {
    int32_t count = 0;
};
// A name check's answer (code 0): null name and valid 0 for a failed change.
struct NameCheckRecord {
    const char* name = nullptr;
    int32_t valid = 0;
    int32_t errorCode = 0;
};
// An id: a removed stream entry (code 7), one avatar of a list (code 8).
struct IdRecord {
    int32_t high = -1, low = -1;
};

enum : int32_t {
    DATA_NAME_CHECK = 0, DATA_DONATION = 3, DATA_CHALLENGE = 4, DATA_CHALLENGE_FAILED = 5, DATA_KICK_OUT = 9, DATA_CLAN_MAIL = 10,
    DATA_ADMIN_MESSAGE = 11, DATA_INBOX_COUNT = 12, DATA_INBOX_ITEM = 13,
    DATA_ENTRY_REMOVED = 7, DATA_AVATAR_LIST_ID = 8, DATA_CHALLENGE_ACCEPTED = 6
};
enum : int32_t { DIRECT_CHALLENGE_CANCELLED = 5, DIRECT_AVATAR_LIST = 6 };

// Also fills the session's avatar slots (name change, clan joined and left, gold).
void setCallbacks(DataCallback data, DirectCallback direct);
void clearCallbacks();

// Asks the server to rename the player; the answer is a failure record
// (data code 0) or the command that sets the name.
void changeName(const char* name);
void askForAvatarStream();
// The player opened the inbox.
void inboxOpened();
// A friendly battle challenge to a friend (a command); nothing without the
// friend's text. True when the command was submitted.
bool sendFriendlyChallengeToFriend(int32_t friendFlag, int32_t friendHigh, int32_t friendLow, int32_t value,
                                   const char* friendText, const char* messageText, int32_t secondFlag);
void verifyFriendlyChallenge(int32_t firstHigh, int32_t firstLow, int32_t secondHigh, int32_t secondLow);
void rejectNonFriendChallenge(int32_t firstHigh, int32_t firstLow, int32_t secondHigh, int32_t secondLow);
// A received friendly challenge taken or turned down: the challenge's entry
// id and the challenger's id.
void acceptFriendlyChallenge(int32_t challengeHigh, int32_t challengeLow, int32_t challengerHigh,
                             int32_t challengerLow);
void declineFriendlyChallenge(int32_t challengeHigh, int32_t challengeLow, int32_t challengerHigh,
                              int32_t challengerLow);
// Withdraws the challenge this player sent.
void cancelFriendlyChallenge();

bool handleMessage(QuillonMessage& message);
// Counts of entry types 7 and 13 (direct codes 2 and 3).
void handleStreamCount(int32_t entryType, int32_t count);
void handleStreamEntry(const AvatarStreamEntry& entry);
void handleStreamComplete();

} // namespace th::Avatar

namespace th::DeviceLink {

void enterCode(const char* code);
// Not sent with a negative id word or an empty code or token.
void confirm(int32_t idHigh, int32_t idLow, const char* linkCode, const char* passToken);

// The answers: texts are the message's, valid during the call.
using ResponseCallback = std::function<void(int32_t result, int32_t idHigh, int32_t idLow, const char* linkCode,
                                            const char* passToken)>;
using ErrorCallback = std::function<void(int32_t errorCode, int32_t flag)>;
using DoneCallback = std::function<void(int32_t idHigh, int32_t idLow, const char* passToken)>;
void setResponseCallback(ResponseCallback callback);
void setErrorCallback(ErrorCallback callback);
void setDoneCallback(DoneCallback callback);
void clearCallbacks();

bool handleMessage(QuillonMessage& message);

// The device menu while it is open: the three answers after the game's
// receivers (kv::registerDeviceLinkCallbacks) took them. Borrowed.
class Listener {
public:
    virtual ~Listener();
    virtual void onDeviceLinkResponseMessageReceived(int32_t result, int32_t idHigh, int32_t idLow,
                                                     const char* linkCode, const char* passToken) = 0;
    virtual void onDeviceLinkErrorMessageReceived(int32_t errorCode) = 0;
    virtual void onDeviceLinkDoneMessageReceived(int32_t idHigh, int32_t idLow, const char* passToken) = 0;
};
void setListener(Listener* listener);
Listener* getListener();

} // namespace th::DeviceLink

namespace kv {

// The game's device-link receivers: each answer goes to the registered
// listener, or is logged as not handled.
void onDeviceLinkResponse(int32_t result, int32_t idHigh, int32_t idLow, const char* linkCode, const char* passToken);
void onDeviceLinkError(int32_t errorCode, int32_t flag);
void onDeviceLinkDone(int32_t idHigh, int32_t idLow, const char* passToken);
void registerDeviceLinkCallbacks();
// Also clears the listener.
void unregisterDeviceLinkCallbacks();

} // namespace kv
