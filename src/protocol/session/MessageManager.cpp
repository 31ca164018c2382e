/*
 * Turns raw messages from the transport into typed ones and routes each to the connection, the
 * turn sync, the session callbacks or the service handlers. Incoming data goes through
 * receiveRawMessage, the login gate in handleMessage and then dispatch, whose return value decides
 * who frees the message. Outgoing messages try UDP first and are otherwise encoded for the
 * messaging layer. The update call drives a held sector state, the keep-alive timing and the UDP
 * channel. Keep-alive counters and times are shared by sending, replies and the age query, so they
 * must change together.
 */
#include "protocol/session/MessageManager.h"

#include <utility>

#include "foundation/util/ZlibBuffer.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/ServiceHandlers.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/TurnSync.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/base/LogicMessageFactory.h"
#include "protocol/wire/clan/AllianceCreateFailedMessage.h"
#include "protocol/wire/clan/AllianceJoinFailedMessage.h"
#include "protocol/wire/clan/AllianceJoinRequestFailedMessage.h"
#include "protocol/wire/clan/AllianceOnlineStatusUpdatedMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/clanstream/StreamEntry.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"
#include "protocol/wire/matchmaking/MatchmakeFailedMessage.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/session/BattleCommandMessage.h"
#include "protocol/wire/session/ClientCapabilitiesMessage.h"
#include "protocol/wire/session/DisconnectedMessage.h"
#include "protocol/wire/session/GoHomeMessage.h"
#include "protocol/wire/session/KeepAliveMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OutOfSyncMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/ServerErrorMessage.h"
#include "protocol/wire/session/ShutdownStartedMessage.h"
#include "protocol/wire/udp/UdpConnectionInfoMessage.h"

namespace Zenthar {

namespace {

// The service rows without list splitting of their own: avatar and account,
// friends, clans, replays and TV, the personal stream's removals, inbox,
// billing and the matchmaking notices.
constexpr int32_t kServiceMessageTypes[] = {
    20205, 20300, 20206, 20208, 24425, 24201, 24202, 24211, 24212, 24214, 24261, 24262, 26005, 26007,
    26008, 24421, 24424, 29547, 20105, 24301, 24304, 24306, 24308, 24309, 24310, 24312, 24318, 24324,
    29463, 24114, 24116, 24405, 24413, 24418, 24445, 24447, 20121, 20151, 20152, 20801, 20802, 24125,
};

bool isServiceMessageType(int32_t type)
{
    for (int32_t serviceType : kServiceMessageTypes) {
        if (serviceType == type)
            return true;
    }
    return false;
}

} // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const int32_t> serviceMessageTypes() { return kServiceMessageTypes; }

namespace {

// An unset callback is skipped without a log line, so dispatch can pass any of them unchecked.
void callDirect(const DirectCallback& callback, int32_t code, int32_t a, int32_t b)
{
    if (callback)
        callback(code, a, b);
}

// The count goes out before the entries and includes null ones, which are then skipped: a list of
// three with one null announces 3 but delivers two entries. ListMessage must be the message's real
// type, because the cast is unchecked.
template <class ListMessage>
void forwardRankingList(QuillonMessage* message, const char* countText, int32_t extra)
{
    auto& list = static_cast<ListMessage*>(message)->getEntries();
    logText(SessionLogLevel::Print, String::format(countText, list.size()));
    ServiceHandlers& services = serviceHandlers();
    services.onRankingListCount(message->getMessageType(), list.size(), extra);
    for (int32_t i = 0; i < list.size(); ++i) {
        if (const auto* entry = list.get(i))
            services.onRankingEntry(message->getMessageType(), *entry);
    }
}

// The texts of the personal stream's entry types that no service takes.
const char* unhandledAvatarStreamText(int32_t entryType)
{
    switch (entryType) {
    case 1: return "TODO: Messagemanager::BattleReportStreamEntry TYPE_NPC_BATTLE not handled!!!";
    case 3: return "TODO: Messagemanager::JoinAllianceResponseAvatarStreamEntry not handled!!!";
    case 4: return "TODO: Messagemanager::AllianceInvitationAvatarStreamEntry not handled!!!";
    case 9: return "TODO: Messagemanager::DeviceLinkedStreamEntry not handled!!!";
    case 10: return "TODO: Messagemanager::TournamentStreamEntry not handled!!!";
    case 11: return "TODO: Messagemanager::SurvivalStreamEntry not handled!!!";
    // Null marks the types that the stream handlers pass to a service. A type in neither group,
    // such as 8, gets the default text. A type that gains a service must move here, or
    // handleAvatarStreamEntry will log it and stop.
    case 2: case 5: case 6: case 7: case 12: case 13: return nullptr;
    default: return "Messagemanager::AvatarStreamMessage - Message type not handled";
    }
}

} // namespace

// The connection and messaging pointers are stored but not freed by the destructor. The interval
// start is set to now so that the wall clock does not make a keep-alive due on the very first
// update. A sector state delay of zero means states are handled as they arrive.
MessageManager::MessageManager(ServerConnection* connection, Messaging* messaging)
    : m_connection(connection)
    , m_messaging(messaging)
    , m_keepAliveTimer(0.0f)
    , m_accountId(-1, -1)
    , m_keepAliveOut(false)
    , m_lastKeepAliveSent(0)
    , m_lastKeepAliveReply(0)
    , m_roundTripMillis(0)
    , m_keepAliveIntervalStart(nowMilliseconds())
    , m_keepAlivesSent(0)
    , m_keepAliveReplies(0)
    , m_gameMessageFactory(nullptr)
    , m_sectorStateDelay(0.0f)
{
    Zenthar::setRealtimeMode(REALTIME_HOME);
}

int32_t MessageManager::getRealtimeMode() const
{
    // The namespace qualifier is needed: an unqualified call would find this member again and
    // recurse without end. The mode itself is held outside the manager.
    return Zenthar::getRealtimeMode();
}

void MessageManager::setRealtimeMode(int32_t mode)
{
    Zenthar::setRealtimeMode(mode);
}

MessageManager::~MessageManager()
{
    // A sector state still waiting for its delay is destructed here, before its unique_ptr deletes
    // it.
    turnSync().closeUdp();
    if (m_heldSectorState)
        m_heldSectorState->destruct();
}

// Returns a new raw message that the caller owns, or null when encoding fails. The encoded bytes
// are moved out of the message's stream, so the message can be destructed right afterwards without
// touching the payload.
RawMessage* makeRawMessage(QuillonMessage& message)
{
    if (!message.encode()) {
        message.destruct();
        return nullptr;
    }
    const int32_t length = message.getEncodingLength();
    uint8_t* bytes = message.getByteStream().releaseByteArray();
    // An empty body is sent as a null payload with length 0, so the released array has to be freed
    // here.
    if (length == 0) {
        delete[] bytes;
        bytes = nullptr;
    }
    return new RawMessage(message.getMessageType(), message.getMessageVersion(), bytes, length);
}

int64_t getAccountId()
{
    const MessageManager* manager = getMessageManager();
    // Without a manager the result is the packed form of (-1, -1), the same id a new manager holds
    // until setAccountId is called.
    const LogicLong id = manager != nullptr ? manager->getAccountId() : LogicLong(-1, -1);
    return LogicLong::toInt64(id.higherInt, id.lowerInt);
}

void handleRawMessage(RawMessage* raw)
{
    // Ownership is taken before the manager is looked up, so a message that arrives while there is
    // no manager is freed, not leaked.
    std::unique_ptr<RawMessage> owned(raw);
    if (MessageManager* manager = getMessageManager())
        manager->receiveRawMessage(std::move(owned));
}

// Decodes a message whose type the factory knows and hands it to handleMessage. A type the factory
// does not know goes undecoded to the rawMessage callback if one is set; otherwise it is logged
// and dropped. A null raw message is ignored.
void MessageManager::receiveRawMessage(std::unique_ptr<RawMessage> raw)
{
    if (!raw)
        return;
    const int32_t type = raw->getType();
    LogicMessageFactory* factory = m_messaging->getMessageFactory();
    std::unique_ptr<QuillonMessage> message(factory != nullptr ? factory->createMessageByType(type) : nullptr);
    if (message) {
        // The length is read before the call below because the order in which arguments are
        // evaluated is not fixed, and one of them releases the payload.
        const int32_t length = raw->getLength();
        const MessageDecodeResult result = message->decodePayload(raw->getVersion(), raw->releasePayload(), length);
        if (result != MessageDecodeResult::Ok) {
            logText(SessionLogLevel::Warning,
                    String::format("Message %d refused (%s); dropped", type, describeDecodeResult(result)));
            message->destruct();
            // A login reply that fails to decode reaches neither onLoginOk nor onLoginFailed, so
            // the connection is told separately that its login got an unusable answer.
            if (type == LoginOkMessage::MESSAGE_TYPE || type == LoginFailedMessage::MESSAGE_TYPE)
                m_connection->onUndecodableLoginReply(type);
            return;
        }
        // True means the message is finished with: it is destructed here and deleted by the
        // unique_ptr. False means the manager has stored the pointer, and releasing it here
        // prevents a second delete.
        if (handleMessage(message.get()))
            message->destruct();
        else
            (void)message.release(); // kept by the manager
        return;
    }
    // The payload has not been released on this path, so the callback receives the raw message
    // whole and becomes its owner.
    if (getCallbacks().rawMessage) {
        logText(SessionLogLevel::Print, String::format("Forwarding raw msg of type:%d", type));
        getCallbacks().rawMessage(std::move(raw));
        return;
    }
    logText(SessionLogLevel::Warning, String::format("Message ID %d not handled", type));
}

bool MessageManager::handleMessage(QuillonMessage* message)
{
    const int32_t type = message->getMessageType();
    // Before login only the two login replies and the keep-alive reply (20108) get through.
    // Anything else is dropped without a log line, and the true result makes the caller free it.
    if (!m_connection->isLoggedIn() && type != LoginFailedMessage::MESSAGE_TYPE &&
        type != LoginOkMessage::MESSAGE_TYPE && type != 20108) {
        return true;
    }
    return dispatch(message);
}

// Tries the direct cases first, then the list messages, then the table of service types, and logs
// whatever is left. The result is false only when a sector state is held back; a new case that
// returns false must have taken ownership of the message.
bool MessageManager::dispatch(QuillonMessage* message)
{
    const SessionCallbacks& callbacks = getCallbacks();
    const int32_t type = message->getMessageType();
    switch (type) {
    case LoginFailedMessage::MESSAGE_TYPE:
        m_connection->onLoginFailed(*static_cast<LoginFailedMessage*>(message));
        return true;
    case LoginOkMessage::MESSAGE_TYPE:
        m_connection->onLoginOk(*static_cast<LoginOkMessage*>(message));
        return true;
    case 20108:
        onKeepAliveReply();
        return true;
    case ShutdownStartedMessage::MESSAGE_TYPE:
        reportSessionEvent(4, static_cast<ShutdownStartedMessage*>(message)->getValue(), 0);
        return true;
    case DisconnectedMessage::MESSAGE_TYPE: {
        const int32_t reason = static_cast<DisconnectedMessage*>(message)->getReason();
        // Only reason 1 becomes a session event; other reasons are just logged.
        if (reason == 1) {
            logText(SessionLogLevel::Print, String("ANOTHER DEVICE LOGGED IN"));
            reportSessionEvent(5, 0, 0);
        } else {
            logText(SessionLogLevel::Warning, String::format("DisconnectedMessage unknown reason %d", reason));
        }
        return true;
    }
    case OutOfSyncMessage::MESSAGE_TYPE:
        reportSessionEvent(1, static_cast<OutOfSyncMessage*>(message)->getValue3(), 0);
        return true;
    case ServerErrorMessage::MESSAGE_TYPE: {
        const String* text = static_cast<ServerErrorMessage*>(message)->getText();
        logText(SessionLogLevel::Print, String::format("SERVER ERROR MSG: %s", text != nullptr ? text->c_str() : ""));
        return true;
    }
    case AvailableServerCommandMessage::MESSAGE_TYPE: {
        // The command is moved out because the message is destructed as soon as dispatch returns.
        // A message without a command is ignored.
        WireCommand command = static_cast<AvailableServerCommandMessage*>(message)->takeCommand();
        if (command == nullptr)
            return true;
        const int32_t result = turnSync().addServerCommand(std::move(command));
        if (result != 0)
            logText(SessionLogLevel::Print, String::format("ServerCommandSend: Realtime Rejected (%d)", result));
        return true;
    }
    case BattleCommandMessage::MESSAGE_TYPE: {
        auto* battleCommand = static_cast<BattleCommandMessage*>(message);
        turnSync().onBattleCommand(battleCommand->getTick(), battleCommand->takeCommand());
        return true;
    }
    case 22952: // BattleEventMessage
        // The callback gets the message by pointer only for the length of the call, since it is
        // destructed afterwards.
        if (callbacks.matchmakingData)
            callbacks.matchmakingData(0, message, nullptr);
        return true;
    case SectorHeartbeatMessage::MESSAGE_TYPE:
        turnSync().onHeartbeat(*static_cast<SectorHeartbeatMessage*>(message));
        return true;
    case SectorStateMessage::MESSAGE_TYPE:
        if (m_sectorStateDelay > 0.0f) {
            logText(SessionLogLevel::Print, String("Sector State Message (DELAYED)"));
            callDirect(callbacks.matchmakingDirect, 4, 0, 0);
            // Only the newest state is kept, so an earlier one is destructed before being
            // replaced. The countdown is not restarted: the new state waits just for what remains
            // of the delay.
            if (m_heldSectorState)
                m_heldSectorState->destruct();
            m_heldSectorState.reset(static_cast<SectorStateMessage*>(message));
            return false;
        }
        onSectorState(*static_cast<SectorStateMessage*>(message));
        return true;
    case UdpConnectionInfoMessage::MESSAGE_TYPE:
        turnSync().onUdpConnectionInfo(*static_cast<UdpConnectionInfoMessage*>(message));
        return true;
    case 24106: // StopHomeLogicMessage
        callDirect(callbacks.matchmakingDirect, 2, 0, 0);
        return true;
    case MatchmakeInfoMessage::MESSAGE_TYPE: {
        auto* info = static_cast<MatchmakeInfoMessage*>(message);
        callDirect(callbacks.matchmakingDirect, 0, info->getEstimatedWait(), info->getGameType());
        return true;
    }
    case MatchmakeFailedMessage::MESSAGE_TYPE:
        callDirect(callbacks.matchmakingDirect, 1, static_cast<MatchmakeFailedMessage*>(message)->getErrorCode(), 0);
        return true;
    case GoHomeMessage::MESSAGE_TYPE: {
        auto* goHome = static_cast<GoHomeMessage*>(message);
        callDirect(callbacks.matchmakingDirect, 3, goHome->getFlag() ? 1 : 0, goHome->getValue());
        return true;
    }
    case PlayersOnlineMessage::MESSAGE_TYPE:
        callDirect(callbacks.playersOnline, 0, static_cast<PlayersOnlineMessage*>(message)->getPlayersOnline(), 0);
        return true;
    case AllianceOnlineStatusUpdatedMessage::MESSAGE_TYPE: {
        const int32_t online = static_cast<AllianceOnlineStatusUpdatedMessage*>(message)->getOnlineCount();
        logText(SessionLogLevel::Print, String::format("Alliance Status Msg: %d online", online));
        callDirect(callbacks.clanDirect, 0, online, 0);
        return true;
    }
    case AllianceCreateFailedMessage::MESSAGE_TYPE:
        callDirect(callbacks.clanDirect, 1, static_cast<AllianceCreateFailedMessage*>(message)->getReason(), 0);
        return true;
    case AllianceJoinFailedMessage::MESSAGE_TYPE:
        callDirect(callbacks.clanDirect, 3, static_cast<AllianceJoinFailedMessage*>(message)->getReason(), 0);
        return true;
    case AllianceJoinRequestFailedMessage::MESSAGE_TYPE:
        callDirect(callbacks.clanDirect, 4, static_cast<AllianceJoinRequestFailedMessage*>(message)->getReason(), 0);
        return true;
    case 24319: // AllianceJoinRequestOkMessage
        callDirect(callbacks.clanDirect, 5, 0, 0);
        return true;
    case 24669: // ChallengeFailedMessage
        callDirect(callbacks.clanDirect, 8, 0, 0);
        return true;
    case 24124: // CancelChallengeDoneMessage
        callDirect(callbacks.clanDirect, 9, 0, 0);
        return true;
    case 24307:
        logText(SessionLogLevel::Warning, String("MessageManager: TODO: KickAllianceMemberOkMessage"));
        return true;
    case 14405: // AskForAvatarStreamMessage
    case 24303: // AllianceJoinOkMessage
    case 14423: // CancelFriendlyChallengeMessage
        return true;
    default:
        break;
    }
    // List messages are taken apart entry by entry here. Types in the service table go to the
    // handler as whole messages, by a reference that is good only during the call.
    if (dispatchServiceLists(message))
        return true;
    if (isServiceMessageType(type)) {
        serviceHandlers().onServiceMessage(*message);
        return true;
    }
    logText(SessionLogLevel::Warning, String::format("MessageManager: no case for message type:%d", type));
    return true;
}

// Returns false without touching the message when its type is not one of these lists, so dispatch
// can go on to the service table.
bool MessageManager::dispatchServiceLists(QuillonMessage* message)
{
    switch (message->getMessageType()) {
    case AllianceStreamMessage::MESSAGE_TYPE: {
        // The entries are moved into a local list, and handlers see them by const reference only.
        // The announced count again includes null entries.
        WireList<StreamEntry> entries = static_cast<AllianceStreamMessage*>(message)->takeEntries();
        logText(SessionLogLevel::Print, String::format("ALLIANCE STREAM MESSAGE COUNT: %d", entries.size()));
        ServiceHandlers& services = serviceHandlers();
        services.onAllianceStreamCount(entries.size());
        for (int32_t i = 0; i < entries.size(); ++i) {
            if (const StreamEntry* entry = entries.get(i))
                services.onAllianceStreamEntry(*entry);
        }
        return true;
    }
    case AllianceRankingListMessage::MESSAGE_TYPE:
        forwardRankingList<AllianceRankingListMessage>(message, "ALLIANCE RANKING LIST MESSAGE COUNT (GLOBAL): %d", 0);
        return true;
    case AllianceLocalRankingListMessage::MESSAGE_TYPE:
        forwardRankingList<AllianceLocalRankingListMessage>(message, "ALLIANCE RANKING LIST MESSAGE COUNT (LOCAL): %d",
                                                            0);
        return true;
    case AvatarRankingListMessage::MESSAGE_TYPE:
        forwardRankingList<AvatarRankingListMessage>(message, "AVATAR RANKING LIST MESSAGE COUNT (GLOBAL): %d",
                                                     static_cast<AvatarRankingListMessage*>(message)->getTimerSeconds());
        return true;
    case AvatarLocalRankingListMessage::MESSAGE_TYPE:
        forwardRankingList<AvatarLocalRankingListMessage>(message, "AVATAR RANKING LIST MESSAGE COUNT (LOCAL): %d", 0);
        return true;
    case AvatarArenaRankingListMessage::MESSAGE_TYPE:
        forwardRankingList<AvatarArenaRankingListMessage>(message, "AVATAR RANKING LIST MESSAGE COUNT (ARENA): %d", 0);
        return true;
    case CountryRankingListMessage::MESSAGE_TYPE:
        forwardRankingList<CountryRankingListMessage>(message, "COUNTRY RANKING LIST MESSAGE COUNT: %d",
                                                      static_cast<CountryRankingListMessage*>(message)->getTimerSeconds());
        return true;
    case AvatarStreamMessage::MESSAGE_TYPE:
        handleAvatarStream(message);
        return true;
    case AvatarStreamEntryMessage::MESSAGE_TYPE:
        handleAvatarStreamEntry(message);
        return true;
    default:
        return false;
    }
}

// Walks the list twice, so that services know the counts before the first entry arrives. For entry
// types 2, 7, 2, 3 it announces one of type 7, then two of type 2, then delivers the first three
// in list order; type 3 is only logged, once in each pass.
void MessageManager::handleAvatarStream(QuillonMessage* message)
{
    WireList<AvatarStreamEntry> entries = static_cast<AvatarStreamMessage*>(message)->takeEntries();
    // Indexed directly by entry type 1 to 13, so slot 0 stays unused. The range check below keeps
    // a type from the wire from writing outside the array.
    int32_t counts[14] = {};
    for (int32_t i = 0; i < entries.size(); ++i) {
        const AvatarStreamEntry* entry = entries.get(i);
        if (entry == nullptr)
            continue;
        const int32_t entryType = entry->getAvatarStreamEntryType();
        if (const char* text = unhandledAvatarStreamText(entryType))
            logText(SessionLogLevel::Print, String(text));
        if (entryType >= 1 && entryType <= 13)
            ++counts[entryType];
    }
    ServiceHandlers& services = serviceHandlers();
    // Only these three types have their count announced, in this fixed order and only when it is
    // above zero. Types 5, 6 and 12 are delivered without one.
    for (int32_t entryType : {7, 13, 2}) {
        if (counts[entryType] > 0)
            services.onAvatarStreamCount(entryType, counts[entryType]);
    }
    for (int32_t i = 0; i < entries.size(); ++i) {
        const AvatarStreamEntry* entry = entries.get(i);
        if (entry == nullptr)
            continue;
        switch (entry->getAvatarStreamEntryType()) {
        case 2:
            services.onBattleLogEntry(*entry);
            break;
        case 5: case 6: case 7: case 12: case 13:
            services.onAvatarStreamEntry(*entry);
            break;
        default:
            logText(SessionLogLevel::Print, String("Messagemanager::handleStream - Message type not handled"));
            break;
        }
    }
    // Called for an empty list too, so a handler can rely on it as the end of the stream.
    services.onAvatarStreamComplete();
}

// Handles one entry that arrives by itself, with the same routing as the full stream: types 2, 7
// and 13 are preceded by a count of 1. No completion call follows. The entry is freed on return,
// so a handler must not keep the reference.
void MessageManager::handleAvatarStreamEntry(QuillonMessage* message)
{
    std::unique_ptr<AvatarStreamEntry> entry = static_cast<AvatarStreamEntryMessage*>(message)->takeEntry();
    if (!entry)
        return;
    const int32_t entryType = entry->getAvatarStreamEntryType();
    ServiceHandlers& services = serviceHandlers();
    if (const char* text = unhandledAvatarStreamText(entryType)) {
        logText(SessionLogLevel::Print, String(text));
        return;
    }
    switch (entryType) {
    case 2:
        services.onAvatarStreamCount(2, 1);
        services.onBattleLogEntry(*entry);
        break;
    case 7:
    case 13:
        services.onAvatarStreamCount(entryType, 1);
        services.onAvatarStreamEntry(*entry);
        break;
    // Only types 5, 6 and 12 get here, because the text check above has already returned for the
    // unhandled ones.
    default:
        services.onAvatarStreamEntry(*entry);
        break;
    }
}

void MessageManager::onSectorState(SectorStateMessage& message)
{
    logText(SessionLogLevel::Print, String("Sector State Message"));
    // The switch to battle mode depends on this callback being set, and it comes first so that the
    // callback already sees the new mode. Both happen before the payload is examined.
    if (getCallbacks().matchmakingDirect) {
        setRealtimeMode(REALTIME_BATTLE);
        getCallbacks().matchmakingDirect(5, 0, 0);
    }
    ByteStream& stream = message.getByteStream();
    stream.resetOffset();
    // The first byte tells how the rest is stored: 1 means compressed, any other value means
    // plain. The offset is reset beforehand so that reading starts at that byte. If 101 bytes
    // arrived and one was read, the state is the remaining 100.
    const int32_t compressed = stream.readByte();
    if (stream.hasReadError()) {
        logText(SessionLogLevel::Error, String("Empty sector state; ignored"));
        return;
    }
    const int32_t offset = stream.getOffset();
    const uint8_t* rest = stream.getByteArray() != nullptr ? stream.getByteArray() + offset : nullptr;
    const int32_t restLength = stream.getLength() - offset;
    if (compressed != 1) {
        // Plain data is passed as a pointer into the message's own buffer, which lasts only as
        // long as the message.
        turnSync().onSectorState(rest, restLength);
        return;
    }
    uint8_t* inflated = nullptr;
    const int32_t inflatedLength = decompressInMySQLFormat(rest, restLength, &inflated, 1);
    // A negative length means the data could not be inflated. The pointer starts as null, so
    // deleting it is fine even if no buffer was allocated. The turn sync is told of the failure
    // because it will get no state from this message.
    if (inflatedLength < 0) {
        delete[] inflated;
        logText(SessionLogLevel::Error, String("Error uncompressing full update"));
        turnSync().onSectorStateFailed();
        return;
    }
    // The buffer is freed right after this call, so the turn sync must not hold on to the pointer.
    turnSync().onSectorState(inflated, inflatedLength);
    delete[] inflated;
}

void MessageManager::update(float dt)
{
    // The delay counts down only while a state is held. With 0.5 seconds left and frames of 0.2,
    // the state is handled in the third update. The delay then stays at or below zero, so later
    // states are not held unless it is set again.
    if (m_heldSectorState) {
        m_sectorStateDelay -= dt;
        if (m_sectorStateDelay <= 0.0f) {
            // Moving the state out first leaves the member null, so the next update cannot handle
            // the same message twice.
            std::unique_ptr<SectorStateMessage> held = std::move(m_heldSectorState);
            onSectorState(*held);
            held->destruct();
        }
    }
    m_keepAliveTimer += dt;
    const int64_t intervalMillis = static_cast<int64_t>(KEEP_ALIVE_INTERVAL_SECONDS * 1000.0f);
    // Either clock can make a keep-alive due: the summed frame time, or the real time since the
    // last one. The second covers frame times that add up to less than the time that really
    // passed.
    if (m_keepAliveTimer > KEEP_ALIVE_INTERVAL_SECONDS || nowMilliseconds() - m_keepAliveIntervalStart > intervalMillis)
        sendKeepAlive();
    turnSync().updateUdp(dt);
}

bool MessageManager::sendRawMessage(RawMessage* raw)
{
    return m_messaging->send(raw);
}

// Takes ownership of the message whatever the result. Only when there is no UDP channel is it
// encoded and sent through the messaging layer; a refusal by UDP returns false and is not retried
// there.
bool MessageManager::sendMessage(QuillonMessage* message)
{
    std::unique_ptr<QuillonMessage> owned(message);
    switch (turnSync().sendOverUdp(*owned)) {
    case TurnSync::UdpSend::Sent:
        return true;
    case TurnSync::UdpSend::Refused:
        logText(SessionLogLevel::Print, String("Failed to send message with UDP"));
        return false;
    case TurnSync::UdpSend::NoChannel:
        break;
    }
    RawMessage* raw = makeRawMessage(*owned);
    owned->destruct();
    return raw != nullptr && m_messaging->send(raw);
}

void MessageManager::sendKeepAlive()
{
    KeepAliveMessage keepAlive;
    RawMessage* raw = makeRawMessage(keepAlive);
    keepAlive.destruct();
    if (raw == nullptr || !m_messaging->send(raw))
        return; // tried again next update
    // Counters and clocks change only after the send was accepted. Both clocks restart together,
    // or the one left running would trigger another keep-alive at once.
    ++m_keepAlivesSent;
    m_keepAliveOut = true;
    m_lastKeepAliveSent = nowMilliseconds();
    m_keepAliveIntervalStart = m_lastKeepAliveSent;
    m_keepAliveTimer = 0.0f;
}

void MessageManager::onKeepAliveReply()
{
    ++m_keepAliveReplies;
    m_lastKeepAliveReply = nowMilliseconds();
    // A round trip is measured only when the replies have caught up with the sends, since the send
    // time kept is that of the latest one. With sends at 1000 and 6000 and replies at 6100 and
    // 6200, the first reply is skipped (1 of 2) and the second gives 200, not a false 100.
    if (m_keepAliveOut && m_keepAliveReplies >= m_keepAlivesSent) {
        m_roundTripMillis = m_lastKeepAliveReply - m_lastKeepAliveSent;
        onPing(static_cast<int32_t>(m_roundTripMillis));
    }
}

// The measured time is always reported as session event 0. During a battle, with a run state set,
// it is also sent to the server, and a failed send there does not stop the report.
void MessageManager::onPing(int32_t milliseconds)
{
    if (getState() != RUN_STATE_NONE && getRealtimeMode() == REALTIME_BATTLE) {
        ClientCapabilitiesMessage capabilities;
        capabilities.setRoundTripMillis(milliseconds);
        capabilities.setCapabilities(std::make_unique<String>());
        RawMessage* raw = makeRawMessage(capabilities);
        capabilities.destruct();
        if (raw != nullptr)
            m_messaging->send(raw);
    }
    reportSessionEvent(0, milliseconds, 0);
}

// The id and its text form are set together so they cannot drift apart; 3 and 42 give "3-42".
void MessageManager::setAccountId(int32_t high, int32_t low)
{
    m_accountId = LogicLong(high, low);
    m_accountIdText = String::format("%d-%d", high, low);
}

// Gives the milliseconds since the last reply, but it also changes state. Until a keep-alive has
// been sent, each call moves the reply time to now and returns 0, so silence is not counted before
// there is anything to answer. With the last reply at 10000, a call at 17500 returns 7500.
int32_t MessageManager::getKeepAliveAge()
{
    const int64_t now = nowMilliseconds();
    if (!m_keepAliveOut) {
        m_roundTripMillis = 0;
        m_lastKeepAliveReply = now;
        return 0;
    }
    return static_cast<int32_t>(now - m_lastKeepAliveReply);
}

// Restarts the timing but leaves the sent and reply counters alone; clearKeepAliveCounters resets
// those.
void MessageManager::resetKeepAlive()
{
    m_keepAliveOut = false;
    m_lastKeepAliveReply = nowMilliseconds();
    // The next one is due two seconds on, by either clock.
    m_keepAliveIntervalStart = m_lastKeepAliveReply - 3000;
    m_keepAliveTimer = 3.0f;
    m_roundTripMillis = 0;
}

// Both counts must go back to zero together. A reply that never came would otherwise leave the
// reply count one behind, and onKeepAliveReply would go on skipping its measurement.
void MessageManager::clearKeepAliveCounters()
{
    m_keepAlivesSent = 0;
    m_keepAliveReplies = 0;
}

} // namespace Zenthar
