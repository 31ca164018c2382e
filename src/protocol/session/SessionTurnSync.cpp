/*
 * Steps the current game logic by elapsed time and exchanges turns with the server. update() runs
 * home or battle ticks: home commands leave in an end turn, reserved battle commands in a sector
 * command over UDP or, failing that, TCP. The game mode exists between onSessionInit and
 * onSessionStop, and methods that need it give up early without it. Commands arrive in one go
 * through addCommand, or in two steps through reserveCommand and then attachCommandPayload. While
 * m_inUpdate is set, battle commands from addCommand are buffered, and finishTurnUpdate submits
 * them again.
 */
#include "protocol/session/SessionTurnSync.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "codec/ByteStream.h"
#include "protocol/session/CommandSendRequest.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionServices.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/udp/PosixDatagramPort.h"
#include "protocol/udp/UdpConnection.h"
#include "protocol/udp/UdpSocket.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/GoHomeMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/session/RequestSectorStateMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"
#include "protocol/wire/udp/UdpConnectionInfoMessage.h"

namespace Zenthar {

namespace {

// Upper limit on battle ticks per update; 0 means no limit.
int32_t g_battleTicksPerUpdate = 0;

// Copies for a message, so the originals survive a refused send.
WireCommandList turnSyncCopiesOf(const CommandList& commands)
{
    WireCommandList list;
    list.makeEmpty(static_cast<int32_t>(commands.size()));
    for (const auto& command : commands)
        list.add(std::unique_ptr<LogicEncodedCommand>(command->clone()));
    return list;
}

} // namespace

// A negative value becomes 0 and so lifts the limit.
void setBattleTicksPerUpdate(int32_t ticks) { g_battleTicksPerUpdate = std::max(0, ticks); }

SessionTurnSync::SessionTurnSync()
    : m_realtimeCb(nullptr)
    , m_storage(nullptr)
    , m_portFactory([] { return std::unique_ptr<DatagramPort>(new PosixDatagramPort()); })
{
    resetTurnGlobals();
}

// Defined here, where the types behind the header's unique_ptr members are complete; the header
// only declares them.
SessionTurnSync::~SessionTurnSync()
{
    closeUdp();
}

// Puts the timing and turn counters back to their start values. The game mode, the buffered and
// reserved commands and the UDP socket are left alone, so callers clear those themselves where
// needed.
void SessionTurnSync::resetTurnGlobals()
{
    m_accumulator = 0.0f;
    m_tickLength = HOME_TICK_SECONDS;
    m_sessionClock = 0.0f;
    m_firstUpdate = true;
    m_commandAdded = false;
    m_inUpdate = false;
    m_endTurnDue = false;
    m_endTurnRefusalTold = false;
    m_heartbeatSeen = false;
    m_lastEndTurnTick = 0;
    m_lastSectorCommandTick = 0;
    m_highestHeartbeatTick = 0;
}

// Builds a new game mode and hooks the command storage and the realtime listener into it. Commands
// left from an earlier session are dropped, since their ticks belong to the old clock.
void SessionTurnSync::onSessionInit()
{
    m_gameMode = std::make_unique<GameMode>();
    m_gameMode->resetClock();
    resetTurnGlobals();
    m_buffered.clear();
    m_pending.reset();
    m_storage = new CommandStorage();
    m_gameMode->getCommandManager().setListener(m_storage);
    auto realtimeCb = std::make_unique<RealtimeCb>();
    // The raw pointer is taken before the move, because the game mode owns the listener
    // afterwards.
    m_realtimeCb = realtimeCb.get();
    m_gameMode->setRealtimeListener(std::move(realtimeCb));
}

void SessionTurnSync::onSessionStop()
{
    m_buffered.clear();
    m_pending.reset();
    // The two raw pointers below are cleared together with the game mode they were handed to, so
    // that no getter returns one from a finished session.
    m_gameMode.reset();
    m_storage = nullptr;
    m_realtimeCb = nullptr;
    resetTurnGlobals();
    m_accumulator = 0.0f;
    // With a tick length of 0 the division in update() must not be reached; the missing game mode
    // makes update() return before it, and onSessionInit sets the length again.
    m_tickLength = 0.0f;
}

int32_t SessionTurnSync::getCurrentTick()
{
    return m_gameMode ? m_gameMode->getTick() : 0;
}

// Gives the game's highest permitted tick less the allowed lead, not below 0; -1 means that no
// battle is running.
int32_t SessionTurnSync::getHeartbeatTick()
{
    if (!m_gameMode || m_gameMode->getLogicType() != LogicRealtimeListener::LOGIC_TYPE_BATTLE)
        return -1;
    return std::max(0, m_gameMode->getMaxTick() - GameMode::MAX_TICK_LEAD);
}

bool SessionTurnSync::isSectorStateRequested()
{
    return m_gameMode && m_gameMode->isSectorStateRequested();
}

// Advances the logic by dt seconds. Battle ticks are counted by stepBattle, home ticks by dividing
// the accumulated time here; in both cases the time not used stays in m_accumulator for the next
// update.
void SessionTurnSync::update(float dt)
{
    m_inUpdate = true;
    // Advanced even without a game mode, because the UDP channel takes its time from this clock.
    m_sessionClock += dt;
    if (!m_gameMode || m_gameMode->getRealtimeListener() == nullptr) {
        m_inUpdate = false;
        return;
    }
    GameMode& mode = *m_gameMode;
    const int32_t logicType = mode.getLogicType();
    if (logicType == LogicRealtimeListener::LOGIC_TYPE_BATTLE) {
        const float scaled = mode.scaleFrameTime(dt);
        m_accumulator += scaled;
        float usable = m_accumulator;
        // The extra half tick keeps float rounding from losing the last permitted tick. With a
        // limit of 2, usable is at most 2.5 * 0.016 = 0.04 s.
        if (g_battleTicksPerUpdate > 0)
            usable = std::min(usable, (static_cast<float>(g_battleTicksPerUpdate) + 0.5f) * BATTLE_TICK_SECONDS);
        const int32_t n = mode.stepBattle(usable);
        // The request is cleared only after a successful send, so a refused one is tried again in
        // the next update.
        if (mode.isSectorStateRequested() && requestSectorState(mode.getTick()))
            mode.clearSectorStateRequest();
        // Only the ticks that really ran are paid for; stepBattle may run fewer than the time
        // allows. With a limit of 2 and 0.1 s accumulated, two ticks leave 0.068 s, which the
        // limit below cuts to 0.008 s.
        m_accumulator -= static_cast<float>(n) * BATTLE_TICK_SECONDS;
        // Limited, the time past the limit is dropped: an update that ran no
        // tick must not run two later.
        if (g_battleTicksPerUpdate > 0)
            m_accumulator = std::min(m_accumulator, 0.5f * BATTLE_TICK_SECONDS);
    } else if (logicType == LogicRealtimeListener::LOGIC_TYPE_HOME) {
        m_accumulator += dt;
        int32_t n = 0;
        // The first home update runs one tick however little time has passed. With dt 0.016 the
        // accumulator then stands at -0.034, and later updates make up the difference.
        if (m_firstUpdate) {
            n = 1;
            m_firstUpdate = false;
        } else {
            // The accumulator can be negative after a forced tick, hence the floor at 0. An
            // accumulated 0.12 s gives 2 ticks and leaves 0.02 s.
            n = std::max(0, static_cast<int32_t>(m_accumulator / m_tickLength));
        }
        // Read and cleared before the ticks run, so a command queued during a tick sets the flag
        // anew and is served by the next update.
        const bool added = m_commandAdded;
        m_commandAdded = false;
        // A new command forces one tick even when no time is due, so that the tick has advanced
        // before the end turn below goes out.
        const int32_t count = added && n == 0 ? 1 : n;
        bool onInterval = false;
        for (int32_t i = 0; i < count; ++i) {
            mode.stepTick();
            // Tested after each tick, since one update can step past the boundary: three ticks
            // from 198 pass 200 and end at 201, and the end turn is still sent, carrying tick 201.
            onInterval = onInterval || mode.getTick() % END_TURN_INTERVAL == 0;
        }
        m_accumulator -= m_tickLength * static_cast<float>(count);
        if (added || onInterval || m_endTurnDue)
            sendEndTurn();
    }
    // Must be cleared before finishTurnUpdate: with the flag still set, addCommandAs would put the
    // buffered commands straight back into the buffer.
    m_inUpdate = false;
    finishTurnUpdate();
}

// Ends a battle update: resubmits the commands that arrived while the ticks ran, then reports tick
// and checksum if no sector command has gone out for a while.
void SessionTurnSync::finishTurnUpdate()
{
    if (!m_gameMode || m_gameMode->getLogicType() != LogicRealtimeListener::LOGIC_TYPE_BATTLE)
        return;
    // The list is moved out first, so addCommand can never append to the container being walked.
    CommandList buffered = std::exchange(m_buffered, CommandList());
    for (auto& command : buffered)
        addCommand(command.release());
    GameMode& mode = *m_gameMode;
    // A report without a command goes out once more than 480 ticks, 7.68 s of battle time, lie
    // behind the last sector command. None is sent while a full state is awaited.
    if (!mode.isWaitingForFullUpdate() && mode.getTick() - m_lastSectorCommandTick > SECTOR_REPORT_INTERVAL)
        sendSectorCommand(nullptr, mode.getTick(), mode.getChecksum());
}

// Turns the message into its raw form and passes that on. The message is destructed on every path,
// so callers must not use it afterwards; the raw message belongs to the sender or manager once
// handed over, and is deleted here if there is neither.
bool SessionTurnSync::sendTcp(QuillonMessage& message)
{
    RawMessage* raw = makeRawMessage(message);
    message.destruct();
    if (raw == nullptr)
        return false;
    if (m_tcpSender)
        return m_tcpSender(raw);
    MessageManager* manager = getMessageManager();
    if (manager == nullptr) {
        delete raw;
        return false;
    }
    return manager->sendRawMessage(raw);
}

// Tries UDP first and falls back to TCP. sendOverUdp leaves the message intact, so it is
// destructed here after a UDP send and inside sendTcp otherwise, once in either case.
bool SessionTurnSync::sendBattleMessage(QuillonMessage& message)
{
    if (sendOverUdp(message) == UdpSend::Sent) {
        message.destruct();
        return true;
    }
    return sendTcp(message);
}

// Reports the current tick, its checksum and the commands stored since the last accepted end turn.
// On a refused send the commands go back to the storage and m_endTurnDue makes update() try again.
void SessionTurnSync::sendEndTurn()
{
    if (!m_gameMode)
        return;
    const int32_t tick = m_gameMode->getTick();
    // The server gets at most one end turn per tick. The commands have not been taken yet at this
    // point, so they stay stored for the next one.
    if (m_lastEndTurnTick >= tick) {
        logText(SessionLogLevel::Print, String("Cancelled end turn"));
        m_endTurnDue = false;
        return;
    }
    CommandList commands = m_storage != nullptr ? m_storage->takeCommands() : CommandList();
    EndClientTurnMessage message;
    message.setTick(tick);
    message.setChecksum(m_gameMode->getChecksum());
    message.setCommands(turnSyncCopiesOf(commands));
    if (!sendTcp(message)) {
        // The commands already ran here: they must reach the server, so
        // they wait for the next try.
        if (!m_endTurnRefusalTold)
            logText(SessionLogLevel::Warning, String("End turn not queued; tried again next update"));
        m_endTurnRefusalTold = true;
        if (m_storage != nullptr)
            m_storage->restoreCommands(std::move(commands));
        m_endTurnDue = true;
        return;
    }
    m_endTurnDue = false;
    m_endTurnRefusalTold = false;
    // Recorded only after a successful send; otherwise the retry at the same tick would be
    // cancelled by the check above.
    m_lastEndTurnTick = tick;
}

// Sends a battle command, or a bare tick and checksum when command is null. Without a message
// manager the account id is (-1, -1).
bool SessionTurnSync::sendSectorCommand(std::unique_ptr<LogicEncodedCommand> command, int32_t tick, int32_t checksum)
{
    SectorCommandMessage message;
    MessageManager* manager = getMessageManager();
    const LogicLong account = manager != nullptr ? manager->getAccountId() : LogicLong(-1, -1);
    message.setAccountIdHigh(account.higherInt);
    message.setAccountIdLow(account.lowerInt);
    message.setChecksum(checksum);
    message.setTick(tick);
    message.setCommand(std::move(command));
    // Set before the send and whatever its result, so the next bare report is due a full interval
    // after this tick.
    m_lastSectorCommandTick = tick;
    return sendBattleMessage(message);
}

bool SessionTurnSync::requestSectorState(int32_t tick)
{
    RequestSectorStateMessage message;
    message.setTick(tick);
    return sendBattleMessage(message);
}

void SessionTurnSync::resetTurnState()
{
    if (m_gameMode) {
        m_gameMode->resetClock();
        m_gameMode->clearBattleState();
    }
    const float keptClock = 0.0f;
    resetTurnGlobals();
    m_sessionClock = keptClock;
}

void SessionTurnSync::sendGoHome()
{
    GoHomeMessage message;
    message.setFlag(false);
    message.setValue(0);
    // The result is not looked at: the turn state is reset even if the message was refused.
    sendTcp(message);
    resetTurnState();
}

// Closes the home's turn with a last tick, checksum and command list. Unlike sendEndTurn it has no
// check against the last sent tick, and it schedules no retry.
void SessionTurnSync::sendHomeLogicStopped()
{
    if (!m_gameMode)
        return;
    CommandList commands = m_storage != nullptr ? m_storage->takeCommands() : CommandList();
    HomeLogicStoppedMessage message;
    message.setTick(m_gameMode->getTick());
    message.setChecksum(m_gameMode->getChecksum());
    message.setCommands(turnSyncCopiesOf(commands));
    if (!sendTcp(message)) {
        logText(SessionLogLevel::Warning, String("Home logic stopped not queued; its commands kept"));
        if (m_storage != nullptr)
            m_storage->restoreCommands(std::move(commands));
    }
    // Has to come last, because it resets the clock from which the tick above was read.
    resetTurnState();
}

LogicRealtimeListener* SessionTurnSync::getRealtimeListener()
{
    return m_gameMode ? m_gameMode->getRealtimeListener() : nullptr;
}

bool SessionTurnSync::setRealtimeListener(LogicRealtimeListener* listener)
{
    if (!m_gameMode)
        return false;
    m_gameMode->useRealtimeListener(listener);
    return true;
}

// Takes ownership in every case. Returns 0 when accepted, 1 for null, 2 when the game is not
// running and 3 while a full state is awaited.
int32_t SessionTurnSync::addCommand(LogicEncodedCommand* command)
{
    std::unique_ptr<LogicEncodedCommand> owned(command);
    if (!owned)
        return 1;
    const int32_t result = addCommandAs(owned, AddMode::Queue);
    // Still holding the command after success means a battle: it was stamped but not queued, and
    // is destroyed on return.
    if (result == 0 && owned)
        logText(SessionLogLevel::Print,
                String::format("Command %d not queued: commands are not run here in a battle", owned->getType()));
    return result;
}

// The reference tells the caller what became of the command. It is null after buffering, queueing
// or a refusal, and still set when the command was only stamped, which happens in a battle and for
// a reservation.
int32_t SessionTurnSync::addCommandAs(std::unique_ptr<LogicEncodedCommand>& command, AddMode mode)
{
    if (getState() != RUN_STATE_RUNNING || !m_gameMode) {
        logText(SessionLogLevel::Warning, String("addCommand: Game not running -> ignoring command!"));
        command.reset();
        return 2;
    }
    GameMode& game = *m_gameMode;
    const bool battle = game.getLogicType() == LogicRealtimeListener::LOGIC_TYPE_BATTLE;
    // A reserved command has one owner, the pending slot: it is never
    // buffered, so the message that later takes it is its only holder.
    if (battle && m_inUpdate && mode == AddMode::Queue) {
        // Buffered before the full-state check below, so that check is made when finishTurnUpdate
        // submits the command again.
        m_buffered.push_back(std::move(command));
        return 0;
    }
    if (game.isWaitingForFullUpdate()) {
        logText(SessionLogLevel::Warning, String("Can't send command because full update is pending"));
        command.reset();
        return 3;
    }
    MessageManager* manager = getMessageManager();
    command->setExecutor(manager != nullptr ? manager->getAccountId() : LogicLong(-1, -1));
    int32_t stamp = game.getTick();
    // Tick 0 is raised to 1 for commands that are not of a server type; server types may carry 0.
    if (!LogicCommand::isServerType(command->getType()) && stamp < 1)
        stamp = 1;
    command->setGivenTick(stamp);
    if (battle)
        return 0; // stays with its creator
    // Set outside battles only; attachCommandPayload relies on an execute tick of -1 to recognise
    // a battle command.
    command->setExecuteTick(stamp);
    if (mode == AddMode::Queue)
        queueHomeCommand(std::move(command));
    return 0;
}

void SessionTurnSync::queueHomeCommand(std::unique_ptr<LogicEncodedCommand> command)
{
    GameMode& game = *m_gameMode;
    game.getCommandManager().addCommand(command.release(), 0);
    // Makes the next update run at least one tick and send an end turn, so the command does not
    // wait for the 200-tick interval.
    if (game.getLogicType() == LogicRealtimeListener::LOGIC_TYPE_HOME)
        m_commandAdded = true;
    logText(SessionLogLevel::Print, String::format("Zenthar Got Cmd %d", m_commandAdded ? 1 : 0));
}

// First step of a two-step submission: creates and stamps a command without payload, parks it in
// m_pending and writes its ticks into the request. Returns 4 without a connection, 5 if a command
// is already reserved, 1 for a null request, or the code from addCommandAs.
int32_t SessionTurnSync::reserveCommand(CommandSendRequest* request)
{
    ServerConnection* connection = getServerConnection();
    if (connection == nullptr) {
        logText(SessionLogLevel::Print, String("CommandSend: No Connection"));
        return 4;
    }
    if (connection->getMessaging() == nullptr || !connection->getMessaging()->isConnected()) {
        logText(SessionLogLevel::Print, String("CommandSend: Not Connected"));
        return 4;
    }
    if (m_pending) {
        logText(SessionLogLevel::Print, String("CommandSend: Already pending"));
        return 5;
    }
    if (request == nullptr) {
        logText(SessionLogLevel::Print, String("CommandSend: Null"));
        return 1;
    }
    auto command = std::make_unique<LogicEncodedCommand>();
    command->setType(request->type);
    const int32_t result = addCommandAs(command, AddMode::Reserve);
    if (result != 0) {
        logText(SessionLogLevel::Print, String::format("CommandSend: Realtime Rejected (%d)", result));
        return result;
    }
    request->issueTick = command->getGivenTick();
    request->executeTick = command->getExecuteTick();
    m_pending = std::move(command);
    return 0;
}

// Second step: gives the reserved command its payload and sends or queues it. The request must
// still hold the type and, for a battle, the issue tick from reserveCommand. Returns 6 when
// nothing is reserved and 7 when the types differ; the reservation survives a mismatch.
int32_t SessionTurnSync::attachCommandPayload(CommandSendRequest* request)
{
    if (request == nullptr) {
        logText(SessionLogLevel::Print, String("CommandSend: Null"));
        return 1;
    }
    if (!m_pending) {
        logText(SessionLogLevel::Print, String("CommandSend: No pending commands"));
        return 6;
    }
    if (m_pending->getType() != request->type) {
        logText(SessionLogLevel::Print,
                String::format("CommandSend: Mismatch (%d/%d)", m_pending->getType(), request->type));
        return 7;
    }
    m_pending->setPayload(request->payload, request->payload != nullptr ? request->length : 0);
    // Moved out before sending, so the slot is free for the next reservation whatever happens to
    // this command.
    std::unique_ptr<LogicEncodedCommand> command = std::move(m_pending);
    if (!m_gameMode)
        return 0;
    // A battle command goes straight to the server in a sector command; a home command enters the
    // local queue and reaches the server with the next end turn.
    if (command->getExecuteTick() == -1)
        sendSectorCommand(std::move(command), request->issueTick, m_gameMode->getChecksum());
    else
        queueHomeCommand(std::move(command));
    return 0;
}

bool SessionTurnSync::cancelReservedCommand()
{
    // A reserved command waits only in the pending slot: dropping it there
    // leaves no trace in the queue or on the wire.
    const bool pending = m_pending != nullptr;
    m_pending.reset();
    return pending;
}

int32_t SessionTurnSync::addServerCommand(WireCommand command)
{
    return addCommand(command.release());
}

// Goes directly into the command manager with the tick it came with, bypassing the stamping and
// buffering of addCommand.
void SessionTurnSync::onBattleCommand(int32_t tick, WireCommand command)
{
    if (!command || !m_gameMode)
        return;
    m_gameMode->getCommandManager().addCommand(command.release(), tick);
}

// Takes in one server turn of the battle: refuses it if out of range or not new, goes back if a
// command is already overdue, queues the commands, then records the server's checksum and state
// for that tick.
void SessionTurnSync::onHeartbeat(SectorHeartbeatMessage& message)
{
    if (!m_gameMode)
        return;
    const int32_t turn = message.getTurn();
    // The upper bound keeps the multiplication below from overflowing int32_t.
    if (turn < 0 || turn > INT_MAX / GameMode::CHECKPOINT_INTERVAL) {
        logText(SessionLogLevel::Warning, String::format("Heartbeat refused: turn %d out of range", turn));
        return;
    }
    const int32_t serverTick = turn * GameMode::CHECKPOINT_INTERVAL;
    // A repeated heartbeat would queue its commands twice.
    if (m_heartbeatSeen && serverTick <= m_highestHeartbeatTick) {
        logText(SessionLogLevel::Warning, String::format("Heartbeat %d refused: not newer than %d", serverTick,
                                                         m_highestHeartbeatTick));
        return;
    }
    CommandList commands;
    WireCommandList carried = message.takeCommands();
    for (int32_t i = 0; i < carried.size(); ++i) {
        // Stepping i back makes the loop look next at the entry that moves into the freed place.
        if (carried.get(i) != nullptr)
            commands.push_back(carried.remove(i--));
    }
    WireBytes state = message.takeStateBytes();
    GameMode& game = *m_gameMode;
    // While the heartbeat is worked through, battle commands from addCommand are buffered as in
    // update(). The old value is restored at the end, since this may be called from within an
    // update.
    const bool savedInUpdate = m_inUpdate;
    m_inUpdate = true;
    m_highestHeartbeatTick = serverTick;
    m_heartbeatSeen = true;
    bool late = false;
    int32_t earliestDue = INT_MAX;
    for (const auto& command : commands) {
        // A command is due BATTLE_DELAY ticks after its given tick; it is late once the logic has
        // passed that tick. At exactly the due tick it is still in time.
        if (game.getTick() - command->getGivenTick() >= LogicCommandManager::BATTLE_DELAY + 1) {
            late = true;
            earliestDue = std::min(earliestDue, command->getGivenTick() + LogicCommandManager::BATTLE_DELAY);
        }
    }
    // The earliest due tick decides how far back to go, so that one return covers all late
    // commands. It has to happen before they are queued.
    if (late && game.revertFor(earliestDue, serverTick))
        game.onHeartbeatTiming(serverTick, false);
    for (auto& command : commands)
        game.getCommandManager().addCommand(command.release(), 0);
    game.onHeartbeatTiming(serverTick, false);
    game.recordHeartbeat(serverTick, message.getChecksum(), state.has_value() ? std::move(*state) : std::vector<uint8_t>());
    m_inUpdate = savedInUpdate;
}

void SessionTurnSync::onSectorState(const uint8_t* state, int32_t length)
{
    if (!m_gameMode)
        return;
    logText(SessionLogLevel::Print, String::format("onSectorStateReceived at tick: %d", m_gameMode->getTick()));
    // The client runs ahead of the server, so a state behind the client's
    // tick is the usual answer; one behind a tick both sides already agreed
    // on can only be an old copy (a repeated or delayed message). Reading it
    // would take the battle back: it is left, and a state still awaited
    // stays awaited.
    ByteStream head(state, length);
    // Reading the tick uses up bytes of this stream, which is why the full read below starts again
    // with a second one.
    const int32_t recordTick = head.readVInt();
    // With an agreed tick of 120, a state of tick 100 is ignored while one of tick 120 is read. If
    // the tick itself can't be read, the decision is left to readState.
    if (!head.hasReadError() && recordTick < m_gameMode->getConfirmedTick()) {
        logText(SessionLogLevel::Warning, String::format("Sector state of tick %d ignored: behind the agreed tick %d",
                                                         recordTick, m_gameMode->getConfirmedTick()));
        return;
    }
    ByteStream stream(state, length);
    if (!m_gameMode->readState(stream, true))
        m_gameMode->requireFullState();
}

void SessionTurnSync::onSectorStateFailed()
{
    if (m_gameMode)
        m_gameMode->requireFullState();
}

// Replaces the UDP channel. The new socket stays local until it is open and its first message has
// left; on a failure before that it is destroyed, m_udp stays empty and battle messages use TCP.
void SessionTurnSync::onUdpConnectionInfo(UdpConnectionInfoMessage& message)
{
    closeUdp();
    std::unique_ptr<String> host = message.takeServerHost();
    WireBytes sessionId = message.takeSessionId();
    if (!host) {
        logText(SessionLogLevel::Print, String("UDP Server Host Missing"));
        return;
    }
    auto socket = std::make_unique<UdpSocket>(m_portFactory());
    MessageManager* manager = getMessageManager();
    socket->setMessageFactory(std::make_unique<LogicZentharMessageFactory>(
        true, manager != nullptr ? manager->getGameMessageFactory() : nullptr));
    const uint8_t* idBytes = sessionId.has_value() && !sessionId->empty() ? sessionId->data() : nullptr;
    const int32_t idLength = sessionId.has_value() ? static_cast<int32_t>(sessionId->size()) : 0;
    if (!socket->open(*host, message.getServerPort(), idBytes, idLength)) {
        logText(SessionLogLevel::Print, String("Failed to open UDP socket"));
        return;
    }
    UdpCheckConnectionMessage check;
    // Uses the same clock that updateUdp passes later, so that times within the socket are
    // comparable.
    const bool sent = socket->sendMessage(check, m_sessionClock);
    check.destruct();
    if (!sent) {
        logText(SessionLogLevel::Print, String("Failed to send first UDP message"));
        return;
    }
    socket->setTimeout(UDP_TIMEOUT_SECONDS);
    socket->setResendInterval(UDP_RESEND_SECONDS);
    m_udp = std::move(socket);
}

void SessionTurnSync::updateUdp(float dt)
{
    if (m_udp)
        m_udp->update(this, dt, m_sessionClock);
}

void SessionTurnSync::closeUdp()
{
    m_udp.reset();
}

// Tells whether UDP has taken charge of the message; on NoChannel the caller must send it another
// way. The message is not destructed here. A socket found dead is closed, and UDP stays off until
// new connection info arrives.
TurnSync::UdpSend SessionTurnSync::sendOverUdp(QuillonMessage& message)
{
    if (!m_udp)
        return UdpSend::NoChannel;
    if (!m_udp->isAlive()) {
        closeUdp();
        return UdpSend::NoChannel;
    }
    const UdpConnection* connection = m_udp->getConnection();
    const int32_t before = connection != nullptr ? connection->getSendBuffer().getCount() : 0;
    if (m_udp->sendMessage(message, m_sessionClock))
        return UdpSend::Sent;
    // Buffered but the datagram did not leave: the resend carries it.
    connection = m_udp->getConnection();
    // A count that grew, say from 3 to 4, means the message is kept for resending; reporting
    // failure would send it over TCP as well.
    if (connection != nullptr && connection->getSendBuffer().getCount() > before)
        return UdpSend::Sent;
    return UdpSend::NoChannel;
}

void SessionTurnSync::onUdpMessage(std::unique_ptr<QuillonMessage> message)
{
    MessageManager* manager = getMessageManager();
    if (manager == nullptr || !message)
        return;
    // True means the manager is done with the message, which is then destructed and freed here.
    if (manager->handleMessage(message.get()))
        message->destruct();
    else
        (void)message.release(); // kept by the manager
}

} // namespace Zenthar
