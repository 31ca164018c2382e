/*
 * Turns the clan service's callbacks into the state the clan screens read: the message timeline,
 * the clan search list, the online count and the player's standing challenge. onClanStreamData
 * takes records whose type depends on the code, and onClanStreamDirect takes plain integers. The
 * state sits in one static object, while clan headers and members go on to the clan records.
 * Changes are stored first and then announced to the listener. A replaceable host supplies the
 * clock, texts and toasts, and membership changes clear what belonged to the old clan.
 */
#include "online/social/ClanStream.h"

#include <algorithm>
#include <ctime>

#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/SocialReceivers.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "foundation/util/LogicLong.h"
#include "online/web/WebProfile.h"

namespace kv {
namespace {

ClanStreamHost& defaultClanStreamHost()
{
    static ClanStreamHost host;
    return host;
}

// Listener, host and settings listeners are plain pointers that are not owned here; the messages
// are owned. The messages sit behind unique_ptr so that their addresses stay the same when the
// vector grows.
struct ClanStreamGlobals {
    std::vector<std::unique_ptr<SocialMessage>> messages;
    std::vector<ClanListEntry> clanList;
    ClanListener* listener = nullptr;
    ClanStreamHost* host = nullptr;
    int32_t onlineCount = 0;
    // Tells a count of 0 that was received from one that has not come yet; the online toast needs
    // the difference.
    bool onlineCountKnown = false;
    int32_t refreshFlags = 0;
    // Message id of the challenge the player has open, 0 when there is none.
    int64_t ownChallenge = 0;
    std::vector<ClanSettingsListener*> settingsListeners;
};

ClanStreamGlobals& clanGlobals()
{
    static ClanStreamGlobals globals;
    return globals;
}

ClanStreamHost& clanHost()
{
    // Falls back to the default host, so callers get a usable reference before a host is set and
    // after it is set to null.
    ClanStreamHost* host = clanGlobals().host;
    return host != nullptr ? *host : defaultClanStreamHost();
}

std::string clanCopy(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

void fillFromStreamHeader(SocialMessage& message, const th::Alliance::StreamHeaderRecord& header)
{
    message.senderId = th::joinWords(header.senderHigh, header.senderLow);
    message.messageId = th::joinWords(header.idHigh, header.idLow);
    message.senderName = clanCopy(header.senderName);
    message.senderValue = header.senderValueB;
    // The server sends an age and not a time: an entry 60 seconds old that arrives at 1000 is
    // stored as 940.
    message.time = clanHost().nowSeconds() - header.ageSeconds;
}

// Appends and announces a new message.
void addClanMessage(std::unique_ptr<SocialMessage> message, int32_t notifyKind)
{
    // Taken before the move, because the unique_ptr is null afterwards and the listener still
    // needs the message.
    SocialMessage* raw = message.get();
    clanGlobals().messages.push_back(std::move(message));
    if (ClanListener* listener = clanGlobals().listener)
        listener->onSocialMessageAdded(raw, notifyKind);
}

// The message with this id, only when it is of the kind the update is for:
// an id reused by another kind gets a message of its own instead.
template <class Message>
Message* findClanMessageOfKind(int64_t messageId, int32_t kind)
{
    SocialMessage* found = findSocialMessage(messageId);
    // The kind is compared before the downcast, so Message has to be the class that is created for
    // that kind.
    return found != nullptr && found->kind == kind ? static_cast<Message*>(found) : nullptr;
}

// Updates the message in place when the id is known, which keeps its address, sender and time, and
// otherwise creates one. The fill function writes only the fields that belong to the kind and runs
// for both cases, so it must be able to run more than once on one message.
template <class Message, class Fill>
void addOrUpdateClanMessage(const th::Alliance::StreamHeaderRecord& header, int32_t kind, Fill fill)
{
    if (auto* existing = findClanMessageOfKind<Message>(th::joinWords(header.idHigh, header.idLow), kind)) {
        fill(*existing);
        if (ClanListener* listener = clanGlobals().listener)
            listener->onSocialMessageUpdated(existing, kind);
        return;
    }
    auto message = std::make_unique<Message>();
    fillFromStreamHeader(*message, header);
    message->kind = kind;
    // Filled before it is added, so the listener hears of a finished message.
    fill(*message);
    addClanMessage(std::move(message), kind);
}

// Maps a server event to its text and to the kind of timeline message that shows it.
struct ClanEventRow {
    int32_t eventKind;
    int32_t textIndex;
    // Whether the text takes the target's name as a second argument after the sender's.
    bool withTarget;
    int32_t messageKind;
};

// Event 4, for example, uses text 1750 with the sender alone and becomes a message of kind 3,
// while event 1 names sender and target.
constexpr ClanEventRow kClanEventRows[] = {
    {1, 1751, true, 3}, {2, 1749, true, 2}, {3, 1748, true, 2},
    {4, 1750, false, 3}, {5, 1752, true, 2}, {6, 1753, true, 3},
};

void addClanEvent(const th::Alliance::StreamHeaderRecord& header, const th::Alliance::EventRecord& event)
{
    auto message = std::make_unique<SocialMessage>();
    fillFromStreamHeader(*message, header);
    // Kind 1 and the fixed text remain when no row matches, so an event kind of 9 still appears in
    // the timeline.
    message->kind = 1;
    message->text = "MISSING EVENT NAME";
    for (const ClanEventRow& row : kClanEventRows) {
        if (row.eventKind != event.eventKind)
            continue;
        // Translations are formats from outside: checked against the arguments.
        const std::string format = clanHost().localizedText(row.textIndex);
        const char* sender = header.senderName != nullptr ? header.senderName : "";
        const char* target = event.targetName != nullptr ? event.targetName : "";
        const String text = row.withTarget ? f::SafeFormat::format(format.c_str(), {sender, target})
                                           : f::SafeFormat::format(format.c_str(), {sender});
        message->text = text.c_str();
        message->kind = row.messageKind;
        break;
    }
    // Events 5 and 6 have texts of their own but do not mark the clan as changed.
    if (event.eventKind >= 1 && event.eventKind <= 4)
        webProfile().flags |= WebProfile::FlagClanChanged;
    addClanMessage(std::move(message), 0);
}

void addClanListEntry(const th::Alliance::ClanHeaderRecord& record)
{
    std::vector<ClanListEntry>& list = clanGlobals().clanList;
    // Entries past the limit are dropped silently, whatever count the server announced.
    if (static_cast<int32_t>(list.size()) >= MAX_ANNOUNCED_ENTRIES)
        return;
    ClanListEntry entry;
    entry.clanId = th::joinWords(record.idHigh, record.idLow);
    entry.name = clanCopy(record.name);
    entry.badge = record.badge;
    entry.clanType = record.clanType;
    entry.memberCount = record.memberCount;
    entry.score = record.score;
    entry.requiredScore = record.requiredScore;
    entry.location = record.location;
    list.push_back(std::move(entry));
}

// The battle of a shared replay or a result: a log whose player count the
// item cannot show (a replay 2 or 4, a result 2) gives no message.
bool readStreamBattle(SocialMessageReplay& message, const char* battleLog, bool result)
{
    if (!th::ActivityLog::readBattleLog(message.battle, battleLog))
        return false;
    const int32_t count = message.battle.playerCount;
    // The conditional binds last: a result needs exactly 2 players, a shared replay 2 or 4.
    return result ? count == 2 : count == 2 || count == 4;
}

// A replay or result arrives once; one seen again (its views changed) is
// announced anew with the same message, which the timeline updates.
template <class Message, class Fill>
void addReplayMessage(const th::Alliance::StreamHeaderRecord& header, int32_t kind, const char* battleLog, Fill fill)
{
    const int64_t id = th::joinWords(header.idHigh, header.idLow);
    if (SocialMessage* known = findSocialMessage(id)) {
        // An id that belongs to a message of another kind changes nothing, and no second message
        // is made for it.
        if (known->kind != kind)
            return;
        auto& existing = static_cast<Message&>(*known);
        // Only the record's fields are written again; the battle read at the first arrival is kept
        // and the log is not parsed anew.
        fill(existing);
        if (ClanListener* listener = clanGlobals().listener)
            listener->onSocialMessageAdded(&existing, kind);
        return;
    }
    auto message = std::make_unique<Message>();
    fillFromStreamHeader(*message, header);
    message->kind = kind;
    // Read before the message is added, so a log that is unreadable or has the wrong player count
    // leaves no trace in the timeline.
    if (!readStreamBattle(*message, battleLog, kind == SocialMessage::KIND_FRIENDLY_RESULT))
        return;
    fill(*message);
    addClanMessage(std::move(message), kind);
}

void removeClanMessage(int64_t messageId)
{
    auto& messages = clanGlobals().messages;
    auto it = std::find_if(messages.begin(), messages.end(),
                           [messageId](const auto& message) { return message->messageId == messageId; });
    if (it == messages.end())
        return;
    // Held until the function returns, so the listener gets a live object that is no longer in the
    // list. It must not keep the pointer.
    std::unique_ptr<SocialMessage> removed = std::move(*it);
    messages.erase(it);
    if (ClanListener* listener = clanGlobals().listener)
        listener->onSocialMessagesChanged(removed.get());
}

std::string replaceClanPlaceholder(std::string text, const std::string& key, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that contains the key is not
    // replaced again and the loop ends. With 12 for the count, two placeholders in one text both
    // become 12.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

} // namespace

SocialMessage::~SocialMessage() = default;
ClanListener::~ClanListener() = default;
ClanSettingsListener::~ClanSettingsListener() = default;

void addClanSettingsListener(ClanSettingsListener* listener)
{
    auto& list = clanGlobals().settingsListeners;
    // Null and a listener already in the list are ignored, so each one hears a change once.
    if (listener != nullptr && std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
}

void clearClanSettingsListeners() { clanGlobals().settingsListeners.clear(); }
ClanStreamHost::~ClanStreamHost() = default;

int32_t ClanStreamHost::nowSeconds() { return static_cast<int32_t>(std::time(nullptr)); }
// With this answer the toast about a rising online count is not shown.
bool ClanStreamHost::isHubOnTop() { return false; }
// The default host swallows toasts and membership changes; a real one overrides these.
void ClanStreamHost::showToast(int32_t, int32_t, float, const std::string&) {}
void ClanStreamHost::clanMembershipChanged(bool) {}
std::string ClanStreamHost::localizedText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

void setClanStreamHost(ClanStreamHost* host) { clanGlobals().host = host; }
void setClanListener(ClanListener* listener) { clanGlobals().listener = listener; }

// Handles one record by its code. The caller must pair code and record type correctly, since the
// pointers carry no type. Codes that need a second record are dropped without it, and an unknown
// code does nothing.
void onClanStreamData(int32_t code, const void* record, const void* second)
{
    using namespace th::Alliance;
    if (record == nullptr)
        return;
    // Used only in the cases whose record is a stream header; for the others the same pointer is
    // cast to their own type.
    const auto* streamHeader = static_cast<const StreamHeaderRecord*>(record);
    switch (code) {
    case DATA_LIST_ENTRY:
        addClanListEntry(*static_cast<const ClanHeaderRecord*>(record));
        return;
    case DATA_CHAT: {
        if (second == nullptr)
            return;
        auto message = std::make_unique<SocialMessage>();
        fillFromStreamHeader(*message, *streamHeader);
        message->text = clanCopy(static_cast<const ChatRecord*>(second)->text);
        // Chat is added without a search for its id and keeps the default kind, and the listener
        // is told with kind 0.
        addClanMessage(std::move(message), 0);
        return;
    }
    case DATA_EVENT:
        if (second != nullptr)
            addClanEvent(*streamHeader, *static_cast<const EventRecord*>(second));
        return;
    case DATA_JOIN_REQUEST: {
        if (second == nullptr)
            return;
        const auto& request = *static_cast<const JoinRequestRecord*>(second);
        addOrUpdateClanMessage<SocialMessageJoinRequest>(
            *streamHeader, SocialMessage::KIND_JOIN_REQUEST, [&request](SocialMessageJoinRequest& message) {
                message.text = clanCopy(request.message);
                message.requestState = request.state;
                // An update without a response text leaves the one stored earlier in place.
                if (request.secondText != nullptr)
                    message.responseText = request.secondText;
            });
        return;
    }
    case DATA_OPEN_CHALLENGE: {
        if (second == nullptr)
            return;
        const auto& challenge = *static_cast<const ChallengeRecord*>(second);
        auto message = std::make_unique<SocialMessageFriendlyBattle>();
        fillFromStreamHeader(*message, *streamHeader);
        message->kind = SocialMessage::KIND_FRIENDLY_BATTLE;
        message->text = clanCopy(challenge.message);
        message->challengeFlag = challenge.flag;
        // The player's own challenge stands: the clan tab waits on it.
        const int64_t own = th::getOwnAvatarId();
        // 0 and -1 are not taken as an avatar id, so a sender with such a value does not become
        // the player. The challenge is noted before the message is announced, so the listener can
        // already ask for it.
        if (own != 0 && own != -1 && message->senderId == own)
            clanGlobals().ownChallenge = message->messageId;
        // The listener hears 6 for an open challenge and 7 for a taken one, while both messages
        // carry the same kind.
        addClanMessage(std::move(message), 6);
        return;
    }
    case DATA_TAKEN_CHALLENGE: {
        if (second == nullptr)
            return;
        const auto& challenge = *static_cast<const ChallengeRecord*>(second);
        const int64_t id = th::joinWords(streamHeader->idHigh, streamHeader->idLow);
        // Once taken, the player's challenge no longer stands. This is done before the branches,
        // so it also holds when its message is not in the list.
        if (clanGlobals().ownChallenge == id)
            clanGlobals().ownChallenge = 0;
        if (auto* existing = findClanMessageOfKind<SocialMessageFriendlyBattle>(id, SocialMessage::KIND_FRIENDLY_BATTLE)) {
            existing->opponentName = clanCopy(challenge.secondText);
            existing->flag = 1;
            existing->challengeFlag = challenge.flag;
            if (ClanListener* listener = clanGlobals().listener)
                listener->onSocialMessageUpdated(existing, 7);
            return;
        }
        // The open challenge was not in the list, so the message is created in its taken state at
        // once.
        auto message = std::make_unique<SocialMessageFriendlyBattle>();
        fillFromStreamHeader(*message, *streamHeader);
        message->kind = SocialMessage::KIND_FRIENDLY_BATTLE;
        message->text = clanCopy(challenge.message);
        message->flag = 1;
        message->challengeFlag = challenge.flag;
        addClanMessage(std::move(message), 7);
        return;
    }
    case DATA_CLAN: {
        // Without a home there is no own clan to tell apart: dropped.
        LogicHome* home = socialGameHost().currentHome();
        if (home == nullptr)
            return;
        const auto& header = *static_cast<const ClanHeaderRecord*>(record);
        // Any id the avatar holds counts, whatever the sign of its words.
        LogicClientAvatar* avatar = home->getAvatar();
        const LogicLong* clan = avatar != nullptr ? avatar->getAllianceId() : nullptr;
        // Both words are compared directly, so the test does not depend on how the id is joined.
        const bool own = clan != nullptr && clan->higherInt == header.idHigh && clan->lowerInt == header.idLow;
        // The own clan is named by its id and any other by 0, which makes takeClanHeader refresh
        // the shown record alone for a foreign clan.
        takeClanHeader(header, static_cast<const DescriptionRecord*>(second),
                       own ? th::joinWords(header.idHigh, header.idLow) : 0);
        // The avatar keeps its own copy of name and badge, which would stay old otherwise. It
        // cannot be null here, because the clan id came from it.
        if (own) {
            // A header without a name leaves the avatar's name for the clan as it was.
            if (header.name != nullptr)
                avatar->setAllianceName(String(header.name));
            avatar->setAllianceBadge(header.badge);
        }
        return;
    }
    case DATA_MEMBER:
        takeClanMember(*static_cast<const MemberRecord*>(record));
        return;
    case DATA_MEMBER_UPDATE:
        updateClanMember(*static_cast<const MemberRecord*>(record));
        return;
    case DATA_ROLE: {
        const auto& role = *static_cast<const RoleRecord*>(record);
        takeMemberRole(th::joinWords(role.idHigh, role.idLow), role.role);
        return;
    }
    case DATA_MEMBER_REMOVED: {
        const auto& removed = *static_cast<const RemovedMemberRecord*>(record);
        removeClanMember(th::joinWords(removed.idHigh, removed.idLow));
        return;
    }
    case DATA_CHEST:
        // Dropped without a home, as the clan header is, so no chest is announced for a clan whose
        // header was not taken.
        if (socialGameHost().currentHome() != nullptr)
            takeClanChest(*static_cast<const ChestRecord*>(record));
        return;
    case DATA_SETTINGS: {
        const auto& settings = *static_cast<const SettingsChangeRecord*>(record);
        // The own record is changed before the settings listeners run, so they can read the new
        // values from it.
        takeOwnClanSettings(clanCopy(settings.description), settings.badge, settings.clanType, settings.requiredScore,
                            settings.location);
        const int32_t badge = settings.badge;
        // A copy: a listener may leave the list while it hears.
        const std::vector<ClanSettingsListener*> listeners = clanGlobals().settingsListeners;
        for (ClanSettingsListener* listener : listeners)
            listener->onClanSettingsChanged(badge);
        return;
    }
    case DATA_REPLAY: {
        if (second == nullptr)
            return;
        const auto& shared = *static_cast<const ReplayShareRecord*>(second);
        // The lambda holds the record by reference, which is enough because it runs before
        // addReplayMessage returns. Views and shares are refreshed by it on each later arrival.
        addReplayMessage<SocialMessageReplay>(
            *streamHeader, SocialMessage::KIND_REPLAY, shared.battleLog, [&shared](SocialMessageReplay& message) {
                message.text = clanCopy(shared.message);
                message.replayKind = shared.replayKind;
                message.replayHigh = shared.replayHigh;
                message.replayLow = shared.replayLow;
                message.replayKey = shared.replayKey;
                std::copy(std::begin(shared.versions), std::end(shared.versions), message.versions);
                message.views = shared.views;
                message.shares = shared.shares;
                message.hasReplay = true;
            });
        return;
    }
    case DATA_CHALLENGE_RESULT: {
        if (second == nullptr)
            return;
        const auto& result = *static_cast<const ChallengeResultRecord*>(second);
        // Takes the same way as a shared replay, but the log must have exactly 2 players.
        addReplayMessage<SocialMessageFriendlyBattleResults>(
            *streamHeader, SocialMessage::KIND_FRIENDLY_RESULT, result.battleLog,
            [&result](SocialMessageReplay& message) {
                message.replayHigh = result.replayHigh;
                message.replayLow = result.replayLow;
                message.replayKey = result.replayKey;
                std::copy(std::begin(result.versions), std::end(result.versions), message.versions);
                message.views = result.views;
                // A result may come without a recording, whereas a shared replay has one by nature
                // and sets true.
                message.hasReplay = result.hasReplay != 0;
            });
        return;
    }
    case DATA_CARD_REQUEST: {
        if (second == nullptr)
            return;
        const auto& card = *static_cast<const CardRequestRecord*>(second);
        // A repeated request with the same id updates the donation numbers in place and does not
        // add a second message.
        addOrUpdateClanMessage<SocialMessageRequestSpell>(
            *streamHeader, SocialMessage::KIND_REQUEST_SPELL, [&card](SocialMessageRequestSpell& message) {
                message.donatedCapacity = card.donatedCapacity;
                message.requestValue = card.requestValue;
                message.ownDonationCount = card.ownDonations;
                message.requestedCard = card.card;
            });
        return;
    }
    default:
        return;
    }
}

// Handles the codes that carry only numbers; what a and b mean depends on the code.
void onClanStreamDirect(int32_t code, int32_t a, int32_t b)
{
    ClanStreamGlobals& globals = clanGlobals();
    switch (code) {
    case 0: {
        // Shown only for a rise to at least 2 over a known count: 3 followed by 5 gives a toast
        // with 5, while the first count and a fall from 5 to 4 give none.
        if (a > 1 && globals.onlineCountKnown && a > globals.onlineCount && clanHost().isHubOnTop()) {
            const std::string text = replaceClanPlaceholder(clanHost().localizedText(1806), "<count>", std::to_string(a));
            clanHost().showToast(7, 2, 3.0f, text);
        }
        // Stored whether or not a toast was shown, so the next count is compared with the latest
        // one.
        globals.onlineCount = a;
        globals.onlineCountKnown = true;
        return;
    }
    // A new search list begins: the old entries go before the new ones arrive through
    // DATA_LIST_ENTRY.
    case 2:
        globals.clanList.clear();
        // The count comes from the server, so the memory set aside is limited to the number of
        // entries that addClanListEntry accepts.
        if (a > 0)
            globals.clanList.reserve(static_cast<size_t>(std::min(a, MAX_ANNOUNCED_ENTRIES)));
        // Set for an empty result too, so a screen that watches the flag learns that the list has
        // changed.
        globals.refreshFlags |= 4;
        return;
    case 3:
        clanHost().showToast(0, 0, 2.0f, clanHost().localizedText(983));
        return;
    case 4:
        // The values 1 to 5 lead to texts 978 to 982; others would reach unrelated texts and are
        // ignored.
        if (a >= 1 && a <= 5)
            clanHost().showToast(1, 0, 2.0f, clanHost().localizedText(977 + a));
        return;
    case 6:
        globals.messages.clear();
        return;
    case 7:
        // a and b are the high and low words of the message id. The challenge is forgotten before
        // the removal is announced, so the listener no longer finds it as standing.
        if (globals.ownChallenge == th::joinWords(a, b))
            globals.ownChallenge = 0;
        removeClanMessage(th::joinWords(a, b));
        return;
    case 8:
    case 9:
        // The own challenge failed or was cancelled.
        globals.ownChallenge = 0;
        return;
    default:
        return;
    }
}

const std::vector<std::unique_ptr<SocialMessage>>& socialMessages() { return clanGlobals().messages; }

// Returns the first message with the id, or null. The pointer is valid until that message is
// removed or the list is cleared.
SocialMessage* findSocialMessage(int64_t messageId)
{
    for (const auto& message : clanGlobals().messages) {
        if (message->messageId == messageId)
            return message.get();
    }
    return nullptr;
}

int64_t SocialMessageReplay::replayId() const { return th::joinWords(replayHigh, replayLow); }

// Compares replay ids and not message ids. Friendly battle results hold a replay id too but are of
// another kind and do not count.
bool isReplayInClanStream(int64_t replayId)
{
    for (const auto& message : clanGlobals().messages) {
        if (message->kind == SocialMessage::KIND_REPLAY &&
            static_cast<const SocialMessageReplay&>(*message).replayId() == replayId)
            return true;
    }
    return false;
}

// Announces each open request for this card as updated, without changing it. The answer is true
// when one was found, even with no listener to tell.
bool notifyCardRequestsOf(int32_t card)
{
    ClanStreamGlobals& globals = clanGlobals();
    bool found = false;
    // By index: a listener may change the list while it is told.
    for (size_t i = 0; i < globals.messages.size(); ++i) {
        SocialMessage* message = globals.messages[i].get();
        if (message->kind != SocialMessage::KIND_REQUEST_SPELL ||
            static_cast<const SocialMessageRequestSpell*>(message)->requestedCard != card)
            continue;
        found = true;
        // The listener is read again on each round, because the call before may have replaced or
        // cleared it.
        if (globals.listener != nullptr)
            globals.listener->onSocialMessageUpdated(message, SocialMessage::KIND_REQUEST_SPELL);
    }
    return found;
}

const std::vector<ClanListEntry>& clanList() { return clanGlobals().clanList; }
// A reference to the flags themselves, so callers can take bits out once they have dealt with
// them.
int32_t& socialRefreshFlags() { return clanGlobals().refreshFlags; }

// The selected entry and the player's standing challenge are one value: setting it here replaces
// what the stream has noted, and codes 7, 8 and 9 can clear it.
int64_t selectedSocialEntry() { return clanGlobals().ownChallenge; }
void setSelectedSocialEntry(int64_t messageId) { clanGlobals().ownChallenge = messageId; }
void clearSelectedSocialEntry() { clanGlobals().ownChallenge = 0; }
int32_t clanOnlineCount() { return clanGlobals().onlineCount; }

void onClanJoined()
{
    clanHost().clanMembershipChanged(true);
    // Emptied fully, so the screens do not show the clan viewed before as the new one; its data
    // fill the record when they arrive.
    shownClanData().clear(true);
    webProfile().flags |= WebProfile::FlagClanChanged;
}

void onClanLeft()
{
    clanHost().clanMembershipChanged(false);
    webProfile().flags |= WebProfile::FlagClanChanged;
    // The host has been told by now. The timeline is emptied without a call to the listener, and
    // message pointers obtained earlier end here.
    clanGlobals().messages.clear();
    resetClanRecords();
}

// Forgets the data but keeps the listeners and the host, so they need not be registered again.
// Unlike onClanLeft it neither tells the host nor sets a profile flag.
void clearClanData()
{
    ClanStreamGlobals& globals = clanGlobals();
    globals.messages.clear();
    globals.clanList.clear();
    globals.onlineCount = 0;
    // Reset with the count, so the first count that follows is not taken for a rise from 0.
    globals.onlineCountKnown = false;
    globals.refreshFlags = 0;
    globals.ownChallenge = 0;
    resetClanRecords();
}

} // namespace kv
