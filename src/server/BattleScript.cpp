/*
 * Plays the server's half of a client's home turns and battle, so that a test can drive the clock
 * and watch what the client sends. Handlers registered on the peer take in frames, record them
 * under m_mutex and wake m_changed, on which waitUntil sleeps between its checks. A sector command
 * waits in m_toEcho until the next heartbeat carries it back, then in m_scheduled until it is due
 * in the battle. The battle moves only in advanceTo, and datagrams are handled only in updateUdp,
 * so the test has to call both.
 */
#include "server/BattleScript.h"

#include <cstring>
#include <zlib.h>

#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "codec/ByteStream.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"
#include "protocol/wire/udp/UdpConnectionInfoMessage.h"
#include "server/PeerConnection.h"
#include "server/PeerFrame.h"
#include "server/PeerMessages.h"
#include "server/PeerUdp.h"
#include "server/GamePeer.h"

namespace {

constexpr int32_t kBattleScriptGoHome = 14101;
constexpr int32_t kBattleScriptStateRequest = 12903;
constexpr int32_t kBattleScriptHeartbeatInterval = 15;
// Ticks from a command's given tick to its execution: one given at tick 20 is due at tick 50.
constexpr int32_t kBattleScriptCommandDelay = 30;

// Decodes the frame's payload into message (which takes a copy).
bool decodeBattleScriptFrame(QuillonMessage& message, const PeerFrame& frame)
{
    auto* bytes = new uint8_t[frame.payload.size() + 1];
    // An empty vector may hand out a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (!frame.payload.empty())
        std::memcpy(bytes, frame.payload.data(), frame.payload.size());
    return message.decodePayload(frame.version, bytes, static_cast<int32_t>(frame.payload.size())) ==
           MessageDecodeResult::Ok;
}

} // namespace

BattleScript::BattleScript(GamePeer& peer, const Options& options)
    : m_peer(peer)
    , m_options(options)
    , m_connectionIndex(-1)
    , m_tick(0)
    , m_sectorCommands(0)
    , m_stateRequests(0)
    , m_homeData(0)
    , m_udpChecks(0)
{
    // The battle is restored before any handler is registered, so no frame can meet an unset
    // battle, and no lock is needed here.
    startBattle();
    peer.onType(EndClientTurnMessage::MESSAGE_TYPE,
                [this](PeerConnection& connection, const PeerFrame& frame) { onEndTurn(connection, frame, false); });
    peer.onType(HomeLogicStoppedMessage::MESSAGE_TYPE,
                [this](PeerConnection& connection, const PeerFrame& frame) { onEndTurn(connection, frame, true); });
    peer.onType(SectorCommandMessage::MESSAGE_TYPE,
                [this](PeerConnection&, const PeerFrame& frame) { onSectorCommand(frame); });
    peer.onType(kBattleScriptStateRequest,
                [this](PeerConnection& connection, const PeerFrame&) { onStateRequest(connection); });
    peer.onType(kBattleScriptGoHome, [this](PeerConnection& connection, const PeerFrame&) { onGoHome(connection); });
}

// Defined here because the header only forward-declares PeerUdp and LogicEncodedCommand, and
// unique_ptr needs the whole type to delete them.
BattleScript::~BattleScript() = default;

// Puts the battle back to the seed's first state and drops the commands and heartbeat checksums of
// the one before. The recorded turns and the counters stay, so they run on over several battles.
// Once handlers are registered, the caller must hold m_mutex.
void BattleScript::startBattle()
{
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(m_options.seed);
    m_battle.restore(record.data(), static_cast<int32_t>(record.size()));
    m_tick = 0;
    m_heartbeats.clear();
    m_toEcho.clear();
    m_scheduled.clear();
}

std::vector<uint8_t> BattleScript::stateRecord(LogicRealtimeListener& battle, int32_t tick,
                                               const std::vector<std::unique_ptr<LogicEncodedCommand>>& commands,
                                               int32_t reader)
{
    ByteStream stream(256);
    stream.writeVInt(tick);
    // The checksum is taken before it is written itself, so it reflects only what precedes it; the
    // second one below works the same way.
    stream.writeVInt(stream.getCheckSum());
    stream.writeVInt(11);
    stream.writeVInt(tick);
    // A reader counts only when the battle is a LogicGameBattle; any other battle, or a negative
    // reader, gets the plain state.
    auto* game = reader >= 0 ? dynamic_cast<LogicGameBattle*>(&battle) : nullptr;
    if (game != nullptr)
        game->writeStateForPlayer(stream, reader);
    else
        battle.writeState(stream, nullptr);
    stream.writeVInt(12);
    stream.writeVInt(stream.getCheckSum());
    stream.writeVInt(static_cast<int32_t>(commands.size()));
    for (const auto& command : commands)
        command->encode(stream);
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getLength());
}

std::vector<uint8_t> BattleScript::sectorStatePayload(const std::vector<uint8_t>& record, bool compressed)
{
    std::vector<uint8_t> payload;
    payload.reserve(1 + record.size());
    payload.push_back(static_cast<uint8_t>(compressed ? 1 : 0));
    if (!compressed) {
        payload.insert(payload.end(), record.begin(), record.end());
        return payload;
    }
    // compressBound gives the worst-case size, so the buffer is large enough for any record.
    // compress2 then overwrites packedLength with the real size, and only that many bytes are
    // appended.
    uLongf packedLength = compressBound(static_cast<uLong>(record.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, record.data(), static_cast<uLong>(record.size()), 6) != Z_OK)
        return payload;
    // This is the length before compression, lowest byte first: a record of 300 bytes gives 2C 01
    // 00 00.
    const auto length = static_cast<uint32_t>(record.size());
    for (int32_t i = 0; i < 4; ++i)
        payload.push_back(static_cast<uint8_t>(length >> (8 * i)));
    payload.insert(payload.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength));
    return payload;
}

// The connection that last sent a home turn; callers check for null. It locks m_mutex itself, so
// it must not be called with the mutex held.
std::shared_ptr<PeerConnection> BattleScript::link()
{
    int32_t index = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        index = m_connectionIndex;
    }
    return m_peer.connection(index);
}

// Handles both home-turn messages, which differ here only in the class that decodes them. A frame
// that fails to decode is still recorded, with its type and a zero tick and checksum, so a test
// can see that it came.
void BattleScript::onEndTurn(PeerConnection& connection, const PeerFrame& frame, bool homeLogicStopped)
{
    PeerTurn turn;
    turn.type = frame.type;
    WireCommandList commands;
    if (homeLogicStopped) {
        HomeLogicStoppedMessage message;
        if (decodeBattleScriptFrame(message, frame)) {
            turn.tick = message.getTick();
            turn.checksum = message.getChecksum();
            commands = message.takeCommands();
        }
        message.destruct();
    } else {
        EndClientTurnMessage message;
        if (decodeBattleScriptFrame(message, frame)) {
            turn.tick = message.getTick();
            turn.checksum = message.getChecksum();
            commands = message.takeCommands();
        }
        message.destruct();
    }
    bool matchmake = false;
    for (int32_t i = 0; i < commands.size(); ++i) {
        // A missing command is noted as -1, which keeps commandTypes in step with the positions in
        // the list.
        const int32_t type = commands.get(i) != nullptr ? commands.get(i)->getType() : -1;
        turn.commandTypes.push_back(type);
        matchmake = matchmake || type == MATCHMAKE_COMMAND_TYPE;
    }
    {
        // The turn is recorded and waiters are woken before any answer goes out, so a test that
        // sees the turn cannot assume the answers were sent.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connectionIndex = connection.getIndex();
        m_turns.push_back(turn);
    }
    m_changed.notify_all();
    if (matchmake) {
        MatchmakeInfoMessage info;
        info.setEstimatedWait(3);
        info.setGameType(0);
        PeerMessages::send(connection, info);
        StopHomeLogicMessage stop;
        PeerMessages::send(connection, stop);
    }
    if (homeLogicStopped && m_udp) {
        UdpConnectionInfoMessage info;
        info.setServerPort(m_udp->getPort());
        info.setServerHost(std::make_unique<String>("127.0.0.1"));
        info.setSessionId(m_udp->getSessionId());
        info.setNonce(String("peer-nonce"));
        PeerMessages::send(connection, info);
    }
    if (homeLogicStopped)
        sendState(connection);
}

// Call this before the client stops its home logic: the connection info is sent only in answer to
// that message.
bool BattleScript::enableUdp()
{
    m_udp = std::make_unique<PeerUdp>();
    return m_udp->open();
}

void BattleScript::setUdpSilent(bool silent)
{
    if (m_udp)
        m_udp->setSilent(silent);
}

int32_t BattleScript::udpCheckCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_udpChecks;
}

void BattleScript::updateUdp(float dt)
{
    if (!m_udp)
        return;
    m_udp->update(dt);
    // These messages arrive already decoded, so they skip the frame handlers and go straight to
    // the shared code.
    for (auto& message : m_udp->takeReceived()) {
        const int32_t type = message->getMessageType();
        if (type == SectorCommandMessage::MESSAGE_TYPE) {
            handleSectorCommand(*static_cast<SectorCommandMessage*>(message.get()));
        } else if (type == kBattleScriptStateRequest) {
            // The state goes back over the connection even when the request came as a datagram.
            // With no connection known, the request is neither answered nor counted.
            if (std::shared_ptr<PeerConnection> connection = link())
                onStateRequest(*connection);
        } else if (type == UdpCheckConnectionMessage::MESSAGE_TYPE) {
            // Locked in this branch alone, because the other two call functions that take m_mutex
            // themselves and would deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_udpChecks;
        }
        message->destruct();
    }
    m_changed.notify_all();
}

void BattleScript::sendState(PeerConnection& connection)
{
    std::vector<uint8_t> payload;
    {
        // One lock covers the tick, the state and the scheduled commands, so they belong to the
        // same moment. Commands still in m_toEcho are left out; the next heartbeat brings them.
        std::lock_guard<std::mutex> lock(m_mutex);
        payload = sectorStatePayload(stateRecord(*m_battle.getBattle(), m_tick, m_scheduled), m_options.compressState);
    }
    connection.sendFrame(SectorStateMessage::MESSAGE_TYPE, 0, payload);
}

void BattleScript::onSectorCommand(const PeerFrame& frame)
{
    SectorCommandMessage message;
    if (decodeBattleScriptFrame(message, frame))
        handleSectorCommand(message);
    message.destruct();
}

// Shared by the connection and the datagram channel. The message is counted even when it holds no
// command, but only a real command is queued. The caller still has to destruct the message.
void BattleScript::handleSectorCommand(SectorCommandMessage& message)
{
    std::unique_ptr<LogicEncodedCommand> command = message.takeCommand();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_sectorCommands;
        if (command)
            m_toEcho.push_back(std::move(command));
    }
    m_changed.notify_all();
}

void BattleScript::onStateRequest(PeerConnection& connection)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_stateRequests;
    }
    m_changed.notify_all();
    sendState(connection);
}

void BattleScript::onGoHome(PeerConnection& connection)
{
    OwnHomeDataMessage home;
    PeerMessages::send(connection, home);
    {
        // The count and the reset share one lock, so a test that sees the new count also finds the
        // battle back at tick 0.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_homeData;
        startBattle();
    }
    m_changed.notify_all();
}

// Does nothing when the battle is already at or past tick. Each step runs the due commands, ticks
// the battle, moves the clock and then sends a heartbeat if one falls there: going from 0 to 40
// sends them at 15 and 30, as turns 1 and 2.
void BattleScript::advanceTo(int32_t tick)
{
    // Fetched before the lock, since link takes the same mutex.
    std::shared_ptr<PeerConnection> connection = link();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_tick < tick) {
        for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
            // Only echoed commands are in this list. One echoed after its due tick runs in the
            // very next step.
            if ((*it)->getGivenTick() + kBattleScriptCommandDelay <= m_tick) {
                m_battle.executeCommand((*it)->getType(), (*it)->getPayload(), (*it)->getPayloadLength(), 2);
                it = m_scheduled.erase(it);
            } else {
                ++it;
            }
        }
        m_battle.tick();
        ++m_tick;
        if (m_tick % kBattleScriptHeartbeatInterval != 0)
            continue;
        WireCommandList echo;
        for (auto& command : m_toEcho) {
            // The heartbeat owns what it carries, so it gets a clone while the original moves on
            // to m_scheduled.
            echo.add(std::unique_ptr<LogicEncodedCommand>(command->clone()));
            m_scheduled.push_back(std::move(command));
        }
        m_toEcho.clear();
        SectorHeartbeatMessage heartbeat;
        heartbeat.setTurn(m_tick / kBattleScriptHeartbeatInterval);
        heartbeat.setChecksum(m_battle.getChecksum());
        m_heartbeats[m_tick] = m_battle.getChecksum();
        if (echo.size() > 0)
            heartbeat.setCommands(std::move(echo));
        // Without a heard datagram client or a connection the heartbeat is dropped, but the battle
        // still advances and its checksum stays recorded.
        if (m_udp && m_udp->hasClient())
            m_udp->send(heartbeat);
        else if (connection)
            PeerMessages::send(*connection, heartbeat);
        else
            heartbeat.destruct();
    }
}

// Goes over the connection even when heartbeats use the datagram channel.
void BattleScript::sendBattleResult(int32_t ownScore, int32_t opponentScore)
{
    BattleResultMessage result;
    result.setValue9(ownScore);
    result.setValue10(opponentScore);
    if (std::shared_ptr<PeerConnection> connection = link())
        PeerMessages::send(*connection, result);
    else
        result.destruct();
}

// Returns a copy, so the caller can read it without the lock while new turns come in.
std::vector<PeerTurn> BattleScript::turns()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_turns;
}

int32_t BattleScript::sectorCommandCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sectorCommands;
}

int32_t BattleScript::stateRequestCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stateRequests;
}

int32_t BattleScript::homeDataCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_homeData;
}

// The checksum at the current tick, which may lie past the last heartbeat's.
int32_t BattleScript::getBattleChecksum()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_battle.getChecksum();
}

std::map<int32_t, int32_t> BattleScript::heartbeatChecksums()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heartbeats;
}

int32_t BattleScript::getBattleTick()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tick;
}

int32_t BattleScript::getBattleMana(int32_t player)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_battle.getMana(player);
}

bool BattleScript::waitUntil(const std::function<bool(BattleScript&)>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The condition runs without the lock, because the getters it is likely to call take
        // m_mutex themselves.
        if (condition(*this))
            return true;
        std::unique_lock<std::mutex> lock(m_mutex);
        // A change between the check and this wait would go unnoticed, so the sleep is capped at 5
        // ms and the condition is tested again.
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    // A last test catches a change during the final sleep, and gives a zero timeout its one check.
    return condition(*this);
}
