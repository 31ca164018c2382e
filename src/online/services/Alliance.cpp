/*
 * Translates between the clan side of the game and the wire messages. In one direction each
 * request function checks isRunning, builds a message or a command and sends it. In the other,
 * handleMessage picks a handler by message type, which flattens the decoded objects into plain
 * records and hands them to the data callback under a DATA_ code, while bare numbers go to the
 * direct callback under an int code. Both callbacks live in one static pair filled by
 * setCallbacks, which has to run before messages arrive or their content is dropped. Records hold
 * borrowed text, so receivers must copy what they keep.
 */
#include "online/services/Alliance.h"

#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "logic/commands/home/LogicKickAllianceMemberCommand.h"
#include "logic/commands/home/LogicRequestSpellsCommand.h"
#include "logic/commands/home/LogicSendAllianceMailCommand.h"
#include "logic/commands/home/LogicShareReplayCommand.h"
#include "logic/commands/home/LogicShareTvReplayCommand.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"
#include "protocol/wire/clan/ChangeAllianceSettingsMessage.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
#include "protocol/wire/clan/AllianceFullEntry.h"
#include "protocol/wire/clan/AllianceHeaderEntry.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clan/AllianceMemberMessage.h"
#include "protocol/wire/clan/AllianceMemberRemovedMessage.h"
#include "protocol/wire/clan/AskForAllianceDataMessage.h"
#include "protocol/wire/clan/AskForJoinableAlliancesListMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"
#include "protocol/wire/clan/DonateAllianceUnitMessage.h"
#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelChallengeMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clan/JoinableAllianceListMessage.h"
#include "protocol/wire/clan/LeaveAllianceMessage.h"
#include "protocol/wire/clan/RequestJoinAllianceMessage.h"
#include "protocol/wire/clan/RespondToAllianceJoinRequestMessage.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"
#include "protocol/wire/clanstream/AllianceEventStreamEntry.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/JoinRequestAllianceStreamEntry.h"

namespace th::Alliance {
namespace {

struct AllianceSlots {
    DataCallback data;
    DirectCallback direct;
};

AllianceSlots& allianceSlots()
{
    static AllianceSlots slots;
    return slots;
}

// Null stays null, so a receiver can tell a missing text from an empty one. The pointer belongs to
// the String and dies with it.
const char* allianceText(const String* text) { return text != nullptr ? text->c_str() : nullptr; }
// Counts the closing zero byte: a text of 3 bytes gives 4, an empty one 1 and a missing one 0.
int32_t allianceTextSize(const String* text) { return text != nullptr ? text->getByteLength() + 1 : 0; }
bool isEmptyText(const char* text) { return text == nullptr || text[0] == '\0'; }

// Flattens a clan header, as used for list entries and for the full clan data. Only the name is a
// pointer, borrowed from the entry, so the record must not outlive it.
ClanHeaderRecord makeHeaderRecord(const AllianceHeaderEntry& header)
{
    ClanHeaderRecord record;
    record.idHigh = header.getAllianceId().higherInt;
    record.idLow = header.getAllianceId().lowerInt;
    record.name = allianceText(header.getName());
    record.badge = header.getBadge();
    record.clanType = header.getAllianceType();
    record.memberCount = header.getMemberCount();
    record.score = header.getScore();
    record.requiredScore = header.getRequiredScore();
    record.h1 = header.getValueH1();
    record.h2 = header.getValueH2();
    record.h3 = header.getValueH3();
    record.h4 = header.getValueH4();
    record.donations = header.getDonations();
    record.h6 = header.getValueH6();
    record.location = header.getLocation();
    record.h7 = header.getValueH7();
    return record;
}

// Flattens one member for the full clan data and for single member updates. When an id is missing,
// its two words keep the record's defaults, so a caller that needs to know has to ask the entry
// itself, as handleAllianceData does.
MemberRecord makeMemberRecord(const AllianceMemberEntry& member)
{
    MemberRecord record;
    if (const LogicLong* id = member.getAccountId()) {
        record.idHigh = id->higherInt;
        record.idLow = id->lowerInt;
    }
    if (const LogicLong* extra = member.getExtraId()) {
        record.extraHigh = extra->higherInt;
        record.extraLow = extra->lowerInt;
    }
    record.name = allianceText(member.getText1());
    record.secondText = allianceText(member.getText2());
    record.flag1 = member.getFlag1() ? 1 : 0;
    record.flag2 = member.getFlag2() ? 1 : 0;
    // The getter counts from 1 and the array from 0: getValue(1) goes to values[0], getValue(14)
    // to values[13].
    for (int32_t number = 1; number <= 14; ++number)
        record.values[number - 1] = member.getValue(number);
    return record;
}

void callAllianceDirect(int32_t code, int32_t a, int32_t b)
{
    if (allianceSlots().direct)
        allianceSlots().direct(code, a, b);
}

// Serves both clan list messages, which only need a getEntries of header entries in common. Direct
// code 2 announces the count and the list kind before the entries follow, so the receiver can
// prepare its list.
template <class ListMessage>
void handleAllianceList(ListMessage& message, int32_t listKind)
{
    const AllianceSlots& slots = allianceSlots();
    const auto& entries = message.getEntries();
    if (!slots.data || !slots.direct) {
        log("NO LIST ENTRY RECEIVED FUNC");
        return;
    }
    // The count is that of the message; null entries are included in it and skipped below.
    slots.direct(2, entries.size(), listKind);
    for (int32_t i = 0; i < entries.size(); ++i) {
        if (const AllianceHeaderEntry* entry = entries.get(i)) {
            const ClanHeaderRecord record = makeHeaderRecord(*entry);
            slots.data(DATA_LIST_ENTRY, &record, nullptr);
        }
    }
}

// Sets the fields a chest object provides. With no chest they keep their defaults; present and the
// clan fields are the caller's task.
void fillChestValues(ChestRecord& record, const LogicClanChest* chest)
{
    if (chest == nullptr)
        return;
    record.state = chest->getState();
    record.timeLeft = chest->getTl();
    record.points = chest->getPoints();
    record.chestId = chest->getId();
    record.startTime = chest->getStartTime();
    record.endTime = chest->getEndTime();
    record.eventTime = chest->getEventTime();
    record.nextEventTime = chest->getNextEventTime();
}

// Reports a full clan in a fixed order: first the clan with its description, then each member,
// then the chest. The chest comes last because its record carries the player's own member value,
// which is found only while going through the members.
void handleAllianceData(const AllianceDataMessage& message)
{
    const AllianceSlots& slots = allianceSlots();
    if (!slots.data) {
        log(">> NO CB FUNC FOR ALLIANCE DATA");
        return;
    }
    const AllianceFullEntry& full = message.getEntry();
    const ClanHeaderRecord header = makeHeaderRecord(full.getHeader());
    DescriptionRecord description;
    description.description = allianceText(full.getDescription());
    description.memberCount = full.getMembers().size();
    slots.data(DATA_CLAN, &header, &description);

    const int64_t own = getOwnAvatarId();
    // Stays -1 when the player isn't among the members, for example in the data of another clan.
    int32_t ownValue = -1;
    for (int32_t i = 0; i < full.getMembers().size(); ++i) {
        const AllianceMemberEntry* member = full.getMembers().get(i);
        if (member == nullptr)
            continue;
        const MemberRecord record = makeMemberRecord(*member);
        // The null check matters because a member without an account id has only default words in
        // the record, which must not be taken for the player's id.
        if (joinWords(record.idHigh, record.idLow) == own && member->getAccountId() != nullptr)
            ownValue = member->getValue(14);
        slots.data(DATA_MEMBER, &record, nullptr);
    }
    ChestRecord chest;
    // A clan without a chest still gets a chest record, with present 0, so the receiver hears
    // about the absence as well.
    chest.present = full.getClanChest() != nullptr ? 1 : 0;
    fillChestValues(chest, full.getClanChest());
    chest.clanHigh = header.idHigh;
    chest.clanLow = header.idLow;
    chest.ownMemberValue = ownValue;
    slots.data(DATA_CHEST, &chest, nullptr);
}

StreamHeaderRecord makeStreamHeader(const StreamEntry& entry)
{
    StreamHeaderRecord header;
    header.idHigh = entry.getEntryId().higherInt;
    header.idLow = entry.getEntryId().lowerInt;
    header.type = entry.getStreamEntryType();
    header.senderName = allianceText(entry.getSenderName());
    header.senderNameSize = allianceTextSize(entry.getSenderName());
    header.senderHigh = entry.getSenderAvatarId().higherInt;
    header.senderLow = entry.getSenderAvatarId().lowerInt;
    header.senderValueB = entry.getSenderValueB();
    header.senderValueA = entry.getSenderValueA();
    header.ageSeconds = entry.getAgeSeconds();
    // Tests bit 30 of the high id word: 0x40000005 gives 1, 5 gives 0. The word itself is passed
    // on with the bit still in it.
    header.idFlag = (header.idHigh & 0x40000000) != 0 ? 1 : 0;
    header.flagA = entry.getFlagA() ? 1 : 0;
    return header;
}

} // namespace

void setCallbacks(DataCallback data, DirectCallback direct)
{
    allianceSlots().data = std::move(data);
    // Copied here and moved only in the last line; moving it here would leave nothing certain to
    // give to the session.
    allianceSlots().direct = direct;
    // The session raises the online count and the join and challenge codes itself.
    Zenthar::setClanDirectCallback(std::move(direct));
}

// Also empties the session's copy of the direct callback, since it goes through setCallbacks.
void clearCallbacks() { setCallbacks(nullptr, nullptr); }

void searchAlliances(const SearchRecord& record)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<SearchAlliancesMessage>();
    // An empty filter is left out of the message instead of being sent as an empty text.
    if (!isEmptyText(record.nameFilter))
        message->setNameFilter(std::make_unique<String>(record.nameFilter));
    message->setMinimumMembers(record.minimumMembers);
    message->setMaximumMembers(record.maximumMembers);
    message->setSearchValueB(record.searchValueB);
    message->setMinimumScore(record.minimumScore);
    message->setSearchValueA(record.searchValueA);
    message->setLocation(record.location);
    message->setJoinableOnly(record.joinableOnly != 0);
    sendMessage(std::move(message));
}

namespace {

// Fills the settings that creating and changing a clan have in common; the setters have to exist
// under the same names in both message types. The clan's name isn't among them and is added by
// createAlliance.
template <class Message>
std::unique_ptr<Message> settingsMessage(const kv::ClanSettingsRequest& request)
{
    auto message = std::make_unique<Message>();
    message->setDescription(std::make_unique<String>(request.description.c_str()));
    message->setBadge(request.badge);
    message->setAllianceType(request.joinType);
    message->setRequiredScore(request.requiredTrophies);
    message->setLocation(request.region);
    return message;
}

}  // namespace

void createAlliance(const kv::ClanSettingsRequest& request)
{
    if (!isRunning())
        return;
    auto message = settingsMessage<CreateAllianceMessage>(request);
    message->setName(std::make_unique<String>(request.name.c_str()));
    sendMessage(std::move(message));
}

// request.name isn't used here: a changed name in the request has no effect.
void changeAllianceSettings(const kv::ClanSettingsRequest& request)
{
    if (!isRunning())
        return;
    sendMessage(settingsMessage<ChangeAllianceSettingsMessage>(request));
}

void askForAllianceData(int32_t idHigh, int32_t idLow)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<AskForAllianceDataMessage>();
    message->setAllianceId(LogicLong(idHigh, idLow));
    sendMessage(std::move(message));
}

void askForJoinableAlliances()
{
    if (isRunning())
        sendMessage(std::make_unique<AskForJoinableAlliancesListMessage>());
}

// The text decides which message goes out: without one the clan is joined directly, with one a
// join request carrying it is sent. joinValue is passed on in both cases.
void joinAlliance(int32_t idHigh, int32_t idLow, int32_t joinValue, const char* text)
{
    if (!isRunning())
        return;
    if (isEmptyText(text)) {
        auto message = std::make_unique<JoinAllianceMessage>();
        message->setAllianceId(LogicLong(idHigh, idLow));
        message->setJoinValue(joinValue);
        sendMessage(std::move(message));
        return;
    }
    auto message = std::make_unique<RequestJoinAllianceMessage>();
    message->setAllianceId(LogicLong(idHigh, idLow));
    message->setMessage(std::make_unique<String>(text));
    message->setJoinValue(joinValue);
    sendMessage(std::move(message));
}

void leaveAlliance()
{
    if (isRunning())
        sendMessage(std::make_unique<LeaveAllianceMessage>());
}

// The id is that of the stream entry with the request, not the account id of the player who asks.
// Any accept value other than 0 means yes.
void respondToJoinRequest(int32_t idHigh, int32_t idLow, int32_t accept)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<RespondToAllianceJoinRequestMessage>();
    message->setStreamEntryId(LogicLong(idHigh, idLow));
    message->setAccept(accept != 0);
    sendMessage(std::move(message));
}

// Changes nothing on this side. The role reaches the data callback as DATA_ROLE when
// ChangeAllianceMemberRoleOkMessage arrives in handleMessage.
void changeMemberRole(int32_t idHigh, int32_t idLow, int32_t role)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<ChangeAllianceMemberRoleMessage>();
    message->setMemberId(LogicLong(idHigh, idLow));
    message->setRole(role);
    sendMessage(std::move(message));
}

void chat(const char* text)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<ChatToAllianceStreamMessage>();
    message->setMessage(std::make_unique<String>(text));
    sendMessage(std::move(message));
}

// The id names the stream entry of the card request, so the donation is tied to that request and
// not to a player.
void donate(int32_t idHigh, int32_t idLow, int32_t spellId)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<DonateAllianceUnitMessage>();
    message->setStreamEntryId(LogicLong(idHigh, idLow));
    message->setSpellDataId(spellId);
    sendMessage(std::move(message));
}

void requestSpells(int32_t spellId)
{
    if (!isRunning())
        return;
    LogicRequestSpellsCommand command;
    command.addSpell(spellId);
    sendCommand(command, "requestSpells");
}

// True only when isRunning holds and sendCommand returns 0; when not running, no command is built.
bool kickMember(int32_t idHigh, int32_t idLow, const char* text)
{
    if (!isRunning())
        return false;
    LogicKickAllianceMemberCommand command;
    command.setMemberId(new LogicLong(idHigh, idLow));
    command.setMessage(new String(text));
    return sendCommand(command, "kickMember") == 0;
}

void shareReplay(int32_t idHigh, int32_t idLow, const char* text)
{
    if (!isRunning())
        return;
    LogicShareReplayCommand command;
    command.setReplayId(new LogicLong(idHigh, idLow));
    command.setMessage(new String(text));
    sendCommand(command, "shareReplay");
}

// The two numbers are accepted but not used; they don't enter the command.
void sendAllianceMail(int32_t, int32_t, const char* text)
{
    if (!isRunning())
        return;
    LogicSendAllianceMailCommand command;
    command.setMailText(new String(text));
    command.setSecondText(new String(""));
    sendCommand(command, "sendAllianceMail");
}

// Any flag other than 0 makes it a two against two challenge. The result is true only when
// sendCommand returned 0.
bool sendChallenge(int32_t flag, const char* text)
{
    if (!isRunning())
        return false;
    LogicChallengeCommand command;
    command.setMessage(String(text));
    command.setFirstFlag(true);
    command.setTagValue(0);
    if (flag != 0)
        command.setTwoVsTwo();
    return sendCommand(command, "sendChallenge") == 0;
}

void acceptChallenge(int32_t idHigh, int32_t idLow)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<AcceptChallengeMessage>();
    message->setChallengeEntryId(LogicLong(idHigh, idLow));
    sendMessage(std::move(message));
}

void cancelChallenge()
{
    if (isRunning())
        sendMessage(std::make_unique<CancelChallengeMessage>());
}

void shareTvReplay(int32_t idHigh, int32_t idLow, int32_t firstValue, int32_t secondValue, const char* text)
{
    if (!isRunning())
        return;
    LogicShareTvReplayCommand command;
    command.setReplayId(new LogicLong(idHigh, idLow));
    command.setFirstValue(firstValue);
    command.setSecondValue(secondValue);
    // Null becomes an empty text, so a share without a message is allowed here.
    command.setMessage(new String(text != nullptr ? text : ""));
    sendCommand(command, "shareTvReplay");
}

// Passes a clan message to the receiver; the type check makes each cast valid. True means the type
// belongs here, even if the content was dropped for want of a callback, and false leaves the
// message to the caller.
bool handleMessage(QuillonMessage& message)
{
    const AllianceSlots& slots = allianceSlots();
    switch (message.getMessageType()) {
    case AllianceListMessage::MESSAGE_TYPE:
        // The second argument is the list kind given to the receiver: 1 for this message, 0 for
        // the joinable list below.
        handleAllianceList(static_cast<AllianceListMessage&>(message), 1);
        return true;
    case JoinableAllianceListMessage::MESSAGE_TYPE:
        handleAllianceList(static_cast<JoinableAllianceListMessage&>(message), 0);
        return true;
    case AllianceDataMessage::MESSAGE_TYPE:
        handleAllianceData(static_cast<AllianceDataMessage&>(message));
        return true;
    case AllianceMemberMessage::MESSAGE_TYPE: {
        const AllianceMemberEntry* member = static_cast<AllianceMemberMessage&>(message).getMember();
        if (!slots.data) {
            log(">> NO CB FUNC FOR ALLIANCE DATA");
        } else if (member != nullptr) {
            const MemberRecord record = makeMemberRecord(*member);
            slots.data(DATA_MEMBER_UPDATE, &record, nullptr);
        }
        return true;
    }
    case ChangeAllianceMemberRoleOkMessage::MESSAGE_TYPE: {
        auto& roleMessage = static_cast<ChangeAllianceMemberRoleOkMessage&>(message);
        if (!slots.data) {
            log(">> NO CB FUNC FOR ALLIANCE DATA");
            return true;
        }
        // The values are in the order of RoleRecord's fields, high word, low word and role; the
        // initialiser has no names to check them, so a change to the struct has to be matched
        // here.
        RoleRecord record{roleMessage.getMemberId().higherInt, roleMessage.getMemberId().lowerInt,
                          roleMessage.getRole()};
        slots.data(DATA_ROLE, &record, nullptr);
        return true;
    }
    case AllianceMemberRemovedMessage::MESSAGE_TYPE: {
        const LogicLong& id = static_cast<AllianceMemberRemovedMessage&>(message).getMemberId();
        if (!slots.data) {
            log(">> NO CB FUNC FOR ALLIANCE DATA");
            return true;
        }
        RemovedMemberRecord record{id.higherInt, id.lowerInt};
        slots.data(DATA_MEMBER_REMOVED, &record, nullptr);
        return true;
    }
    case AllianceStreamEntryMessage::MESSAGE_TYPE:
        if (const StreamEntry* entry = static_cast<AllianceStreamEntryMessage&>(message).getEntry())
            handleStreamEntry(*entry);
        return true;
    case AllianceFullEntryUpdateMessage::MESSAGE_TYPE: {
        auto& update = static_cast<AllianceFullEntryUpdateMessage&>(message);
        if (!slots.data) {
            log(">> NO CB FUNC FOR ALLIANCE DATA");
            return true;
        }
        const std::string description = update.getDescription().c_str();
        // The first pointer is always null here, so a receiver has to test it before use.
        SettingsChangeRecord record{nullptr,
                                    description.c_str(),
                                    update.getAllianceType(),
                                    update.getRequiredScore(),
                                    update.getLocation(),
                                    update.getBadge()};
        slots.data(DATA_SETTINGS, &record, nullptr);
        return true;
    }
    case AllianceCrownChestRefreshMessage::MESSAGE_TYPE:
        // Without a chest there is nothing to show.
        if (static_cast<AllianceCrownChestRefreshMessage&>(message).getChest() != nullptr && slots.data) {
            const auto& refresh = static_cast<AllianceCrownChestRefreshMessage&>(message);
            // Fills the chest's own values and ownClanCrowns only; the clan id and the own member
            // value keep their defaults, in contrast to the DATA_CHEST record of
            // handleAllianceData.
            ChestRecord chest;
            chest.present = 1;
            fillChestValues(chest, refresh.getChest());
            chest.ownClanCrowns = refresh.getChestValue();
            slots.data(DATA_CROWN_CHEST, &chest, nullptr);
        }
        return true;
    case AllianceStreamEntryRemovedMessage::MESSAGE_TYPE: {
        const LogicLong& id = static_cast<AllianceStreamEntryRemovedMessage&>(message).getEntryId();
        // A removed entry needs no record: its id fits in the two integers of direct code 7, high
        // word first.
        callAllianceDirect(7, id.higherInt, id.lowerInt);
        return true;
    }
    default:
        return false;
    }
}

// Announces a number of stream entries with direct code 6; the third value is unused and 0.
void handleStreamCount(int32_t count)
{
    if (!allianceSlots().direct) {
        log(">> NO CB FUNC FOR ALLIANCE DIRECT");
        return;
    }
    allianceSlots().direct(6, count, 0);
}

// Reports one clan stream entry. The common header is built once, then the entry type selects the
// cast, the record and the DATA_ code. Records are locals with pointers into the entry, so a
// receiver may use them only during the callback.
void handleStreamEntry(const StreamEntry& entry)
{
    const AllianceSlots& slots = allianceSlots();
    if (!slots.data) {
        log(">> NO CB FUNC FOR ALLIANCE DATA");
        return;
    }
    const StreamHeaderRecord header = makeStreamHeader(entry);
    switch (entry.getStreamEntryType()) {
    case DonateStreamEntry::ENTRY_TYPE: {
        const auto& donate = static_cast<const DonateStreamEntry&>(entry);
        CardRequestRecord record;
        record.requestValue = donate.getRequestValue();
        record.donatedCapacity = donate.getDonatedCapacity();
        // The donation count is looked up by account, so the own 64-bit id is split into its two
        // words for the call.
        const int64_t own = getOwnAvatarId();
        record.ownDonations = donate.getDonationCount(LogicLong(highWord(own), lowWord(own)));
        const auto& cards = donate.getRequestedCards();
        // Only the first requested card is reported, and -1 stands for a request that names none.
        record.card = cards.size() > 0 ? cards[0] : -1;
        slots.data(DATA_CARD_REQUEST, &header, &record);
        return;
    }
    case ChallengeStreamEntry::ENTRY_TYPE: {
        const auto& challenge = static_cast<const ChallengeStreamEntry&>(entry);
        ChallengeRecord record;
        record.message = allianceText(challenge.getMessage());
        record.secondText = allianceText(challenge.getSecondText());
        record.challengeValue = challenge.getChallengeValue();
        record.flag = challenge.getFlagV() ? 1 : 0;
        // One entry type yields two codes: with an opponent the challenge is taken and the
        // opponent's id is filled in, without one it is open and the id keeps its defaults.
        const bool taken = challenge.getOpponentId().has_value();
        if (taken) {
            record.opponentHigh = challenge.getOpponentId()->higherInt;
            record.opponentLow = challenge.getOpponentId()->lowerInt;
        }
        slots.data(taken ? DATA_TAKEN_CHALLENGE : DATA_OPEN_CHALLENGE, &header, &record);
        return;
    }
    case ChatStreamEntry::ENTRY_TYPE: {
        const auto& chatEntry = static_cast<const ChatStreamEntry&>(entry);
        ChatRecord record{allianceText(chatEntry.getMessage()), allianceTextSize(chatEntry.getMessage())};
        slots.data(DATA_CHAT, &header, &record);
        return;
    }
    case JoinRequestAllianceStreamEntry::ENTRY_TYPE: {
        const auto& request = static_cast<const JoinRequestAllianceStreamEntry&>(entry);
        // Filled by position: state, second text, then message. The two texts have the same type,
        // so swapping them would compile unnoticed.
        JoinRequestRecord record{request.getState(), allianceText(request.getSecondText()),
                                 allianceText(request.getMessage())};
        slots.data(DATA_JOIN_REQUEST, &header, &record);
        return;
    }
    case AllianceEventStreamEntry::ENTRY_TYPE: {
        const auto& event = static_cast<const AllianceEventStreamEntry&>(entry);
        EventRecord record{event.getEventKind(), allianceText(event.getTargetName()),
                           event.getTargetAvatarId().higherInt, event.getTargetAvatarId().lowerInt};
        slots.data(DATA_EVENT, &header, &record);
        return;
    }
    case ReplayStreamEntry::ENTRY_TYPE: {
        const auto& shared = static_cast<const ReplayStreamEntry&>(entry);
        ReplayShareRecord record;
        record.replayKind = shared.getReplayKind();
        record.replayHigh = shared.getReplayId().higherInt;
        record.replayLow = shared.getReplayId().lowerInt;
        record.message = allianceText(shared.getMessage());
        record.battleLog = shared.getBattleLog().c_str();
        record.versions[0] = shared.getValueD();
        record.versions[1] = shared.getValueE();
        record.versions[2] = shared.getValueF();
        record.views = shared.getValueG();
        record.shares = shared.getValueH();
        record.replayKey = shared.getValueI();
        slots.data(DATA_REPLAY, &header, &record);
        return;
    }
    case ChallengeDoneStreamEntry::ENTRY_TYPE: {
        const auto& done = static_cast<const ChallengeDoneStreamEntry&>(entry);
        ChallengeResultRecord record;
        record.battleLog = allianceText(done.getBattleLog());
        record.versions[0] = done.getValueW();
        record.versions[1] = done.getValueX();
        record.versions[2] = done.getValueY();
        record.views = done.getValueZ();
        record.hasReplay = done.hasReplay() ? 1 : 0;
        // The replay id is read only when there is one; otherwise hasReplay is 0 and the three
        // replay fields keep their defaults.
        if (done.hasReplay()) {
            record.replayHigh = done.getReplayId().higherInt;
            record.replayLow = done.getReplayId().lowerInt;
            record.replayKey = done.getReplayValue();
        }
        slots.data(DATA_CHALLENGE_RESULT, &header, &record);
        return;
    }
    default:
        // An unknown type is logged and dropped, so a new kind of entry needs a case above before
        // the receiver sees it.
        log(String::format("Stream Not Handled, Type: %d", entry.getStreamEntryType()).c_str());
        return;
    }
}

} // namespace th::Alliance
