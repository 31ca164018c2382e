/*
 * Carries name changes, the avatar stream, the inbox, friendly battles and device linking between
 * the server connection and the game. Outgoing functions check isRunning() first, then build a
 * message or command and hand it on. Incoming messages reach one of the two handleMessage
 * functions, which cast by message type and call the registered callback with plain values or
 * records; stream entries come in through handleStreamEntry instead. The avatar and device link
 * parts each keep their own static callback slots, which must be filled beforehand, because data
 * arriving without a callback is dropped. Device linking has a second stage: the kv functions
 * registered as its callbacks forward to a single listener.
 */
#include "online/services/Avatar.h"

#include <string>

#include <unistd.h>

#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/wire/account/LogicDeviceLinkConfirmYesMessage.h"
#include "protocol/wire/account/LogicDeviceLinkDoneMessage.h"
#include "protocol/wire/account/LogicDeviceLinkEnterCodeMessage.h"
#include "protocol/wire/account/LogicDeviceLinkErrorMessage.h"
#include "protocol/wire/account/LogicDeviceLinkResponseMessage.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceMailAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AskForAvatarStreamMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"
#include "protocol/wire/matchmaking/NotFriendFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/VerifiedFriendlyChallengeMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListEntry.h"
#include "protocol/wire/replay/InboxListMessage.h"
#include "protocol/wire/replay/InboxOpenedMessage.h"
#include "protocol/wire/social/AvatarListMessage.h"
#include "protocol/wire/social/AvatarNameChangeFailedMessage.h"
#include "protocol/wire/social/AvatarNameCheckResponseMessage.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"

namespace th::Avatar {
namespace {

// The data callback takes a code and up to two record pointers; the direct callback takes a code
// and two plain numbers. Either may be empty, so the handlers test a slot before they call it.
struct AvatarSlots {
    DataCallback data;
    DirectCallback direct;
};

// A function-local static is built on first use, so callbacks can be set during start-up whatever
// the order of static initialisation. Handlers that keep the returned reference see later changes
// to the slots, not a snapshot.
AvatarSlots& avatarSlots()
{
    static AvatarSlots slots;
    return slots;
}

// Null stays null, so the receiver can tell a missing text from an empty one. The pointer belongs
// to the String and lasts no longer than it does.
const char* avatarText(const String* text) { return text != nullptr ? text->c_str() : nullptr; }

// Both halves must be zero or more: 0, 0 passes, while -1, -1 or 3, -1 is refused.
bool isValidAvatarId(const LogicLong& id) { return id.higherInt >= 0 && id.lowerInt >= 0; }

// Shared by the four challenge answers, which differ only in message type. The first id pair must
// be the challenger and the second the challenge entry; both are plain numbers, so the compiler
// does not notice a swap.
template <class ChallengeMessage>
void sendChallengeIds(int32_t firstHigh, int32_t firstLow, int32_t secondHigh, int32_t secondLow)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<ChallengeMessage>();
    message->setChallengerId(LogicLong(firstHigh, firstLow));
    message->setChallengeEntryId(LogicLong(secondHigh, secondLow));
    sendMessage(std::move(message));
}

} // namespace

// Stores the callbacks twice: in the slots used here and in Zenthar. Passing empty callbacks
// unregisters them in both.
void setCallbacks(DataCallback data, DirectCallback direct)
{
    // The slots take copies before the originals are moved on below. Moving first would leave the
    // slots with moved-from callbacks.
    avatarSlots().data = data;
    avatarSlots().direct = direct;
    Zenthar::setAvatarDataCallback(std::move(data));
    Zenthar::setAvatarDirectCallback(std::move(direct));
}

void clearCallbacks() { setCallbacks(nullptr, nullptr); }

// A null name is sent as a null string rather than an empty one. The answer comes back through
// handleMessage, where both a check response and a failed change end in reportNameCheck.
void changeName(const char* name)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<ChangeAvatarNameMessage>();
    message->setName(name != nullptr ? std::make_unique<String>(name) : nullptr);
    message->setFlag(true);
    sendMessage(std::move(message));
}

void askForAvatarStream()
{
    if (isRunning())
        sendMessage(std::make_unique<AskForAvatarStreamMessage>());
}

void inboxOpened()
{
    if (isRunning())
        sendMessage(std::make_unique<InboxOpenedMessage>());
}

// Returns true only when sendCommand reports 0. It is false without a log line while not running,
// and false with one when friendText is null or empty. The two id halves are passed on without a
// range check.
bool sendFriendlyChallengeToFriend(int32_t friendFlag, int32_t friendHigh, int32_t friendLow, int32_t value,
                                   const char* friendText, const char* messageText, int32_t secondFlag)
{
    if (!isRunning())
        return false;
    if (friendText == nullptr || friendText[0] == '\0') {
        log("reqSendFriendlyBattleToFriend failed since friendId is missing.");
        return false;
    }
    LogicChallengeCommand command;
    command.setMessage(String(messageText));
    command.setFirstFlag(true);
    command.setTagValue(0);
    // Any non-zero secondFlag counts as true.
    command.setTarget(new LogicLong(friendHigh, friendLow), String(friendText), value, secondFlag != 0);
    // Despite its name, friendFlag selects a two against two battle.
    if (friendFlag != 0)
        command.setTwoVsTwo();
    return sendCommand(command, "reqSendFriendlyBattleToFriend") == 0;
}

// Passes the ids on unswapped, so the caller gives the challenger first and the challenge entry
// second, the opposite of acceptFriendlyChallenge.
void verifyFriendlyChallenge(int32_t firstHigh, int32_t firstLow, int32_t secondHigh, int32_t secondLow)
{
    sendChallengeIds<VerifiedFriendlyChallengeMessage>(firstHigh, firstLow, secondHigh, secondLow);
}

// Takes the ids in the same order as verifyFriendlyChallenge: challenger, then challenge entry.
void rejectNonFriendChallenge(int32_t firstHigh, int32_t firstLow, int32_t secondHigh, int32_t secondLow)
{
    sendChallengeIds<NotFriendFriendlyChallengeMessage>(firstHigh, firstLow, secondHigh, secondLow);
}

// Takes the challenge first and swaps the pairs for sendChallengeIds. For example, challenge 1, 20
// from challenger 3, 40 is passed on as 3, 40, 1, 20, giving challenger id 3, 40 and entry id 1,
// 20.
void acceptFriendlyChallenge(int32_t challengeHigh, int32_t challengeLow, int32_t challengerHigh,
                             int32_t challengerLow)
{
    sendChallengeIds<AcceptFriendlyChallengeMessage>(challengerHigh, challengerLow, challengeHigh, challengeLow);
}

// Swaps the pairs just as acceptFriendlyChallenge does.
void declineFriendlyChallenge(int32_t challengeHigh, int32_t challengeLow, int32_t challengerHigh,
                              int32_t challengerLow)
{
    sendChallengeIds<DeclineFriendlyChallengeMessage>(challengerHigh, challengerLow, challengeHigh, challengeLow);
}

void cancelFriendlyChallenge()
{
    if (isRunning())
        sendMessage(std::make_unique<CancelFriendlyChallengeMessage>());
}

// Common end for the name check response and the failed name change; both arrive under
// DATA_NAME_CHECK. The record and its name are valid only during the callback, so the receiver
// must copy what it keeps.
void reportNameCheck(const NameCheckRecord& record)
{
    if (!avatarSlots().data) {
        log("NO AVATAR DATA CB FUNC");
        return;
    }
    avatarSlots().data(DATA_NAME_CHECK, &record, nullptr);
}

// Checks the callback before the id, so with no callback set an invalid id is not logged
// separately. Nothing is reported for an id with a negative half.
void handleEntryRemoved(const AvatarStreamEntryRemovedMessage& removed)
{
    if (!avatarSlots().data) {
        log(">> NO CB FUNC FOR AVATAR REMOVED DATA");
        return;
    }
    if (!isValidAvatarId(removed.getEntryId())) {
        log(">> INVALID STREAM ID FOR AVATAR REMOVED DATA");
        return;
    }
    IdRecord record{removed.getEntryId().higherInt, removed.getEntryId().lowerInt};
    avatarSlots().data(DATA_ENTRY_REMOVED, &record, nullptr);
}

// Needs both callbacks, because the list is sent as a count through the direct one and then id by
// id through the data one. With either missing, nothing is sent, so the receiver never gets a
// count without its ids.
void handleAvatarList(const AvatarListMessage& list)
{
    const AvatarSlots& slots = avatarSlots();
    if (!slots.data || !slots.direct) {
        log("NO LIST ENTRY RECEIVED FUNC");
        return;
    }
    const WireList<LogicLong>& ids = list.getAvatarIds();
    // The count is the raw list size and null entries are skipped below. A list of three with one
    // null announces 3 but delivers two ids; an empty list announces 0 and nothing follows.
    slots.direct(DIRECT_AVATAR_LIST, ids.size(), 0);
    for (int32_t i = 0; i < ids.size(); ++i) {
        if (const LogicLong* id = ids.get(i)) {
            IdRecord record{id->higherInt, id->lowerInt};
            slots.data(DATA_AVATAR_LIST_ID, &record, nullptr);
        }
    }
}

// The result tells whether the message type belongs here, not whether the game received it: a
// known type without a callback still returns true. Each static_cast relies on the message type
// matching the class, so a new case must pair the two correctly.
bool handleMessage(QuillonMessage& message)
{
    const AvatarSlots& slots = avatarSlots();
    switch (message.getMessageType()) {
    case AvatarNameCheckResponseMessage::MESSAGE_TYPE: {
        auto& check = static_cast<AvatarNameCheckResponseMessage&>(message);
        // The copy outlives nothing but the call.
        const std::string name = check.getName() != nullptr ? check.getName()->c_str() : "";
        // The record holds 1 for an accepted name, so the message's invalid flag is turned round.
        // A missing name is passed as null, not as the empty copy made above.
        reportNameCheck(NameCheckRecord{check.getName() != nullptr ? name.c_str() : nullptr,
                                        check.getInvalid() ? 0 : 1, check.getErrorCode()});
        return true;
    }
    case AvatarNameChangeFailedMessage::MESSAGE_TYPE:
        // A failed change looks like a check with no name and result 0, plus the error code.
        reportNameCheck(
            NameCheckRecord{nullptr, 0, static_cast<AvatarNameChangeFailedMessage&>(message).getErrorCode()});
        return true;
    case AvatarStreamEntryRemovedMessage::MESSAGE_TYPE:
        handleEntryRemoved(static_cast<AvatarStreamEntryRemovedMessage&>(message));
        return true;
    case AvatarListMessage::MESSAGE_TYPE:
        handleAvatarList(static_cast<AvatarListMessage&>(message));
        return true;
    case FriendlyChallengeFailedMessage::MESSAGE_TYPE: {
        auto& failed = static_cast<FriendlyChallengeFailedMessage&>(message);
        if (!slots.data) {
            log(">> NO CB FUNC FOR AVATAR FRIENDLY CHALLENGE FAILED MESSAGE DATA");
            return true;
        }
        ChallengeFailedRecord record;
        record.reason = failed.getReason();
        // Reasons 0 to 4 pass unchanged; anything else, such as 5, is logged and becomes -1. The
        // record is still delivered, so the receiver must handle -1.
        if (record.reason < 0 || record.reason > 4) {
            log("Avatar::handleFriendlyChallengeFailedMessage - Reason type not handled");
            record.reason = -1;
        }
        record.firstHigh = failed.getFirstId().higherInt;
        record.firstLow = failed.getFirstId().lowerInt;
        // The second id is optional. Without it the record keeps its default values for that pair.
        if (failed.getSecondId()) {
            record.secondHigh = failed.getSecondId()->higherInt;
            record.secondLow = failed.getSecondId()->lowerInt;
        }
        slots.data(DATA_CHALLENGE_FAILED, &record, nullptr);
        return true;
    }
    case InboxCountMessage::MESSAGE_TYPE: {
        InboxCountRecord record{static_cast<InboxCountMessage&>(message).getCount()};
        // Unlike most cases here, a missing callback drops the count without a log line.
        if (avatarSlots().data)
            avatarSlots().data(DATA_INBOX_COUNT, &record, nullptr);
        return true;
    }
    case InboxListMessage::MESSAGE_TYPE: {
        const auto& entries = static_cast<InboxListMessage&>(message).getEntries();
        // The callback is tested again on each round, so the loop ends once the slot is empty.
        for (int32_t i = 0; i < entries.size() && avatarSlots().data; ++i) {
            const InboxListEntry* entry = entries.get(i);
            if (entry == nullptr)
                continue;
            // Missing texts become empty strings here, so the receiver gets no null pointers. Text
            // 3 fills the record's first field and text 2 its second.
            const std::string text = entry->getText3() != nullptr ? entry->getText3()->c_str() : "";
            const std::string extra = entry->getText2() != nullptr ? entry->getText2()->c_str() : "";
            InboxItemRecord record{text.c_str(), extra.c_str()};
            // The record points into the two strings of this round, which are destroyed before the
            // next entry is read.
            avatarSlots().data(DATA_INBOX_ITEM, &record, nullptr);
        }
        return true;
    }
    case FriendlyChallengeAcceptedMessage::MESSAGE_TYPE:
        // This code comes without any record, so the receiver must not read through either
        // pointer.
        if (slots.data)
            slots.data(DATA_CHALLENGE_ACCEPTED, nullptr, nullptr);
        return true;
    case CancelFriendlyChallengeDoneMessage::MESSAGE_TYPE:
        if (!slots.direct)
            log(">> NO CB FUNC FOR AVATAR DIRECT CANCEL FRIENDLY CHALLENGEDONE");
        else
            slots.direct(5, 0, 0);
        return true;
    default:
        return false;
    }
}

// Announces the number of entries of one type: direct code 2 for donations, 3 for friendly
// challenges.
void handleStreamCount(int32_t entryType, int32_t count)
{
    const int32_t code = entryType == DonationReceivedStreamEntry::ENTRY_TYPE           ? 2
                         : entryType == FriendlyChallengeAvatarStreamEntry::ENTRY_TYPE ? 3
                                                                                       : -1;
    // Other entry types leave before the callback check, so they are ignored without a log line.
    // Kick-outs, clan mails and admin messages therefore get no count, although handleStreamEntry
    // delivers them.
    if (code < 0)
        return;
    if (!avatarSlots().direct) {
        log(">> NO CB FUNC FOR AVATAR DIRECT");
        return;
    }
    avatarSlots().direct(code, count, 0);
}

// Delivers one entry as two records: a header common to all types and a body that depends on the
// type. Callback, entry id and sender id are checked in that order, and the first failure logs and
// drops the entry. Both records live on this stack and their texts belong to the entry, so the
// receiver must copy what it keeps.
void handleStreamEntry(const AvatarStreamEntry& entry)
{
    const AvatarSlots& slots = avatarSlots();
    if (!slots.data) {
        log(">> NO CB FUNC FOR AVATAR STREAM DATA");
        return;
    }
    if (!isValidAvatarId(entry.getEntryId())) {
        log(">> INVALID STREAM ID FOR AVATAR STREAM DATA");
        return;
    }
    // A system message has no sender and never reaches the game.
    if (!entry.getSenderAvatarId() || !isValidAvatarId(*entry.getSenderAvatarId())) {
        log(">> INVALID SENDER ID FOR AVATAR STREAM DATA");
        return;
    }
    StreamHeaderRecord header;
    header.idHigh = entry.getEntryId().higherInt;
    header.idLow = entry.getEntryId().lowerInt;
    header.type = entry.getAvatarStreamEntryType();
    header.senderName = entry.getSenderName() != nullptr ? entry.getSenderName()->c_str() : nullptr;
    // Counts bytes, not characters, and includes the closing zero: a five-byte name gives 6, an
    // empty name 1, and 0 is left for no name at all.
    header.senderNameSize = entry.getSenderName() != nullptr ? entry.getSenderName()->getByteLength() + 1 : 0;
    header.senderHigh = entry.getSenderAvatarId()->higherInt;
    header.senderLow = entry.getSenderAvatarId()->lowerInt;
    header.senderValue = entry.getSenderValue();
    header.ageSeconds = entry.getAgeSeconds();
    header.secondFlag = entry.getSecondFlag() ? 1 : 0;
    header.newFlag = entry.getNewFlag() ? 1 : 0;
    // The type chooses both the cast and the data code, and the receiver needs that code to know
    // which body it was given. A type not listed is dropped without a log line, even though its
    // header is already filled.
    switch (header.type) {
    case DonationReceivedStreamEntry::ENTRY_TYPE: {
        const auto& donation = static_cast<const DonationReceivedStreamEntry&>(entry);
        DonationRecord record{donation.getSpellDataId(), donation.getCardCount()};
        slots.data(DATA_DONATION, &header, &record);
        return;
    }
    case FriendlyChallengeAvatarStreamEntry::ENTRY_TYPE: {
        const auto& challenge = static_cast<const FriendlyChallengeAvatarStreamEntry&>(entry);
        ChallengeRecord record{challenge.getValueF(),
                               challenge.getMessage() != nullptr ? challenge.getMessage()->c_str() : nullptr};
        slots.data(DATA_CHALLENGE, &header, &record);
        return;
    }
    case AllianceKickOutStreamEntry::ENTRY_TYPE: {
        const auto& kick = static_cast<const AllianceKickOutStreamEntry&>(entry);
        KickOutRecord record{avatarText(kick.getMessage()), avatarText(kick.getAllianceName()),
                             kick.getAllianceBadge()};
        slots.data(DATA_KICK_OUT, &header, &record);
        return;
    }
    case AllianceMailAvatarStreamEntry::ENTRY_TYPE: {
        const auto& mail = static_cast<const AllianceMailAvatarStreamEntry&>(entry);
        ClanMailRecord record{avatarText(mail.getMessage()), avatarText(mail.getSecondText()),
                              avatarText(mail.getAllianceName()), mail.getAllianceBadge()};
        slots.data(DATA_CLAN_MAIL, &header, &record);
        return;
    }
    case AdminMessageAvatarStreamEntry::ENTRY_TYPE: {
        const auto& admin = static_cast<const AdminMessageAvatarStreamEntry&>(entry);
        // Only the title is passed on; the record's second field is null, and the receiver must
        // allow for that.
        AdminMessageRecord record{avatarText(admin.getTitle()), nullptr};
        slots.data(DATA_ADMIN_MESSAGE, &header, &record);
        return;
    }
    default:
        return;
    }
}

// Sends direct code 4 with two unused zeros, next to the codes 2 and 3 of handleStreamCount.
void handleStreamComplete()
{
    if (!avatarSlots().direct) {
        log(">> NO CB FUNC FOR AVATAR DIRECT");
        return;
    }
    avatarSlots().direct(4, 0, 0);
}

} // namespace th::Avatar

namespace th::DeviceLink {
namespace {

struct DeviceLinkSlots {
    ResponseCallback response;
    ErrorCallback error;
    DoneCallback done;
};

DeviceLinkSlots& deviceLinkSlots()
{
    static DeviceLinkSlots slots;
    return slots;
}

} // namespace

Listener::~Listener() = default;

namespace {
// Not owned: nothing here deletes the listener. Whoever sets it must reset it to null before
// destroying it, or the next device link message would call a dead object.
Listener* g_deviceLinkListener = nullptr;
} // namespace

void setListener(Listener* listener) { g_deviceLinkListener = listener; }
Listener* getListener() { return g_deviceLinkListener; }

// Each of these setters replaces its own slot and leaves the other two alone.
void setResponseCallback(ResponseCallback callback) { deviceLinkSlots().response = std::move(callback); }
void setErrorCallback(ErrorCallback callback) { deviceLinkSlots().error = std::move(callback); }
void setDoneCallback(DoneCallback callback) { deviceLinkSlots().done = std::move(callback); }
// Assigning a fresh struct empties all three slots at once. The listener is kept separately and
// stays set.
void clearCallbacks() { deviceLinkSlots() = DeviceLinkSlots(); }

// Follows the same contract as the avatar handler: true for a device link message even if it was
// only logged, false for other types. Texts are passed as raw pointers that are valid only during
// the callback.
bool handleMessage(QuillonMessage& message)
{
    const DeviceLinkSlots& slots = deviceLinkSlots();
    switch (message.getMessageType()) {
    case LogicDeviceLinkResponseMessage::MESSAGE_TYPE: {
        auto& response = static_cast<LogicDeviceLinkResponseMessage&>(message);
        if (!slots.response)
            log(">> NO CB FUNC FOR DEVICELINK DIRECT RESPONSE MESSAGE");
        else
            slots.response(response.getResult(), response.getAccountId().higherInt, response.getAccountId().lowerInt,
                           response.getLinkCode().c_str(), response.getPassToken().c_str());
        return true;
    }
    case LogicDeviceLinkErrorMessage::MESSAGE_TYPE: {
        auto& error = static_cast<LogicDeviceLinkErrorMessage&>(message);
        if (!slots.error)
            log(">> NO CB FUNC FOR DEVICELINK DIRECT ERROR MESSAGE");
        else
            slots.error(error.getErrorCode(), error.getFlag() ? 1 : 0);
        return true;
    }
    case LogicDeviceLinkDoneMessage::MESSAGE_TYPE: {
        auto& done = static_cast<LogicDeviceLinkDoneMessage&>(message);
        if (!slots.done)
            log(">> NO CB FUNC FOR DEVICELINK DIRECT DONE MESSAGE");
        else
            slots.done(done.getAccountId().higherInt, done.getAccountId().lowerInt, done.getPassToken().c_str());
        return true;
    }
    default:
        return false;
    }
}

void enterCode(const char* code)
{
    if (!isRunning())
        return;
    if (code == nullptr || code[0] == '\0') {
        log(">> Trying to send LogicDeviceLinkEnterCodeMessage with empty linkCode");
        return;
    }
    auto message = std::make_unique<LogicDeviceLinkEnterCodeMessage>();
    message->setLinkCode(String(code));
    sendMessage(std::move(message));
}

// Sends the confirmation only if each check passes; a failed check on the arguments logs and
// returns. Zero is allowed in either id half, so 0, 5 passes and -1, 5 does not.
void confirm(int32_t idHigh, int32_t idLow, const char* linkCode, const char* passToken)
{
    if (!isRunning())
        return;
    if (idHigh < 0) {
        log(">> Trying to send DeviceLinkConfirmYesMessage with invalid accountIDHigh");
        return;
    }
    if (idLow < 0) {
        log(">> Trying to send DeviceLinkConfirmYesMessage with invalid accountIDLow");
        return;
    }
    // Both texts are required, and either one missing ends here with the same log line.
    if (linkCode == nullptr || linkCode[0] == '\0' || passToken == nullptr || passToken[0] == '\0') {
        log(">> Trying to send DeviceLinkConfirmYesMessage with empty linkCode");
        return;
    }
    // The buffer starts zeroed and gethostname gets 255 of its 256 bytes, so the text stays
    // terminated even if a long host name is cut off. If the call fails, the device name is empty
    // and the confirmation is still sent.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        host[0] = '\0';
    auto message = std::make_unique<LogicDeviceLinkConfirmYesMessage>();
    message->setAccountId(LogicLong(idHigh, idLow));
    message->setLinkCode(String(linkCode));
    message->setPassToken(String(passToken));
    message->setDeviceName(String(host));
    sendMessage(std::move(message));
}

} // namespace th::DeviceLink

namespace kv {

// Looks up the listener on each call, so it can be set or changed after the callbacks were
// registered. Without one the response is logged and lost.
void onDeviceLinkResponse(int32_t result, int32_t idHigh, int32_t idLow, const char* linkCode, const char* passToken)
{
    if (th::DeviceLink::Listener* listener = th::DeviceLink::getListener())
        listener->onDeviceLinkResponseMessageReceived(result, idHigh, idLow, linkCode, passToken);
    else
        th::log("onDeviceLinkResponseMessageReceived, BUT NOT HANDLED!!!");
}

// The second argument is the error message's flag, which the listener does not receive.
void onDeviceLinkError(int32_t errorCode, int32_t)
{
    if (th::DeviceLink::Listener* listener = th::DeviceLink::getListener())
        listener->onDeviceLinkErrorMessageReceived(errorCode);
    else
        th::log("onDeviceLinkErrorMessageReceived, BUT NOT HANDLED!!!");
}

void onDeviceLinkDone(int32_t idHigh, int32_t idLow, const char* passToken)
{
    if (th::DeviceLink::Listener* listener = th::DeviceLink::getListener())
        listener->onDeviceLinkDoneMessageReceived(idHigh, idLow, passToken);
    else
        th::log("onDeviceLinkDoneMessageReceived, BUT NOT HANDLED!!!");
}

// Connects the message handler to the listener functions above. Before this call, device link
// messages stop in handleMessage with a log line, even when a listener is set.
void registerDeviceLinkCallbacks()
{
    th::DeviceLink::setResponseCallback(onDeviceLinkResponse);
    th::DeviceLink::setErrorCallback(onDeviceLinkError);
    th::DeviceLink::setDoneCallback(onDeviceLinkDone);
}

// Undoes both stages, since clearing the callbacks alone would leave the listener pointer in
// place.
void unregisterDeviceLinkCallbacks()
{
    th::DeviceLink::clearCallbacks();
    th::DeviceLink::setListener(nullptr);
}

} // namespace kv
