/*
 * Declares the object that owns the game mode for the length of a session and drives it from
 * update(). Outgoing battle messages pass through sendBattleMessage and home messages through
 * sendTcp, while messages received over UDP come back in through onUdpMessage. The timing fields
 * and flags are shared between update(), the command methods and the heartbeat handler; nothing
 * here locks them.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "protocol/session/CommandStorage.h"
#include "protocol/session/TurnSync.h"
#include "protocol/udp/UdpSocketMessageListener.h"

class DatagramPort;
class RawMessage;
class UdpSocket;

namespace Zenthar {

class GameMode;
class RealtimeCb;

// The session's turn synchronisation: the home's fixed 20 ticks a second
// with its end turns, the battle paced by the server's heartbeats, command
// submission, and the UDP battle channel with its fall-back to TCP.
class SessionTurnSync : public TurnSync, public IUdpSocketMessageListener {
public:
    static constexpr float HOME_TICK_SECONDS = 0.05f;
    static constexpr float BATTLE_TICK_SECONDS = 0.016f;
    // In home ticks: 200 * 0.05 s is an end turn every 10 s when no command forces one earlier.
    static constexpr int32_t END_TURN_INTERVAL = 200;
    // In battle ticks; a bare report goes out when the distance exceeds this.
    static constexpr int32_t SECTOR_REPORT_INTERVAL = 480;
    static constexpr float UDP_TIMEOUT_SECONDS = 2.0f;
    static constexpr float UDP_RESEND_SECONDS = 0.2f;

    // Takes the raw message; true when it was queued.
    using TcpSender = std::function<bool(RawMessage* raw)>;
    using PortFactory = std::function<std::unique_ptr<DatagramPort>()>;

    SessionTurnSync();
    ~SessionTurnSync() override;

    // Test seams: where TCP sends go (default: the session's message
    // manager) and how datagram ports are made (default: POSIX sockets).
    void setTcpSender(TcpSender sender) { m_tcpSender = std::move(sender); }
    // Must not be empty: onUdpConnectionInfo calls it without a check, and calling an empty
    // std::function throws.
    void setPortFactory(PortFactory factory) { m_portFactory = std::move(factory); }

    void onSessionInit() override;
    void onSessionStop() override;
    int32_t getCurrentTick() override;
    bool isSectorStateRequested() override;
    int32_t getHeartbeatTick() override;
    void update(float dt) override;
    void onHeartbeat(SectorHeartbeatMessage& message) override;
    void onSectorState(const uint8_t* state, int32_t length) override;
    void onSectorStateFailed() override;
    int32_t addServerCommand(WireCommand command) override;
    void onBattleCommand(int32_t tick, WireCommand command) override;
    void onUdpConnectionInfo(UdpConnectionInfoMessage& message) override;
    void updateUdp(float dt) override;
    void closeUdp() override;
    UdpSend sendOverUdp(QuillonMessage& message) override;
    int32_t reserveCommand(CommandSendRequest* request) override;
    int32_t attachCommandPayload(CommandSendRequest* request) override;
    bool cancelReservedCommand() override;
    int32_t addCommand(LogicEncodedCommand* command) override;
    void sendGoHome() override;
    void sendHomeLogicStopped() override;
    RealtimeCb* getRealtimeCb() override { return m_realtimeCb; }
    LogicRealtimeListener* getRealtimeListener() override;
    bool setRealtimeListener(LogicRealtimeListener* listener) override;

    void onUdpMessage(std::unique_ptr<QuillonMessage> message) override;

    void sendEndTurn();
    bool sendSectorCommand(std::unique_ptr<LogicEncodedCommand> command, int32_t tick, int32_t checksum);
    bool requestSectorState(int32_t tick);

    // Null outside a session; the pointer is invalid after onSessionStop.
    GameMode* getGameMode() { return m_gameMode.get(); }
    CommandStorage* getCommandStorage() { return m_storage; }
    float getSessionClock() const { return m_sessionClock; }
    int32_t getLastEndTurnTick() const { return m_lastEndTurnTick; }
    int32_t getBufferedCommandCount() const { return static_cast<int32_t>(m_buffered.size()); }
    bool hasPendingCommand() const { return m_pending != nullptr; }
    UdpSocket* getUdpSocket() { return m_udp.get(); }

private:
    // Queue hands the command on at once; Reserve only checks and stamps it, leaving it with the
    // caller.
    enum class AddMode { Queue, Reserve };

    int32_t addCommandAs(std::unique_ptr<LogicEncodedCommand>& command, AddMode mode);
    void queueHomeCommand(std::unique_ptr<LogicEncodedCommand> command);
    void finishTurnUpdate();
    void resetTurnState();
    void resetTurnGlobals();
    bool sendTcp(QuillonMessage& message);
    bool sendBattleMessage(QuillonMessage& message);

    std::unique_ptr<GameMode> m_gameMode;
    // Points into m_gameMode, which owns the listener; cleared with it.
    RealtimeCb* m_realtimeCb;
    // Registered as the command manager's listener; holds home commands until an end turn takes
    // them.
    CommandStorage* m_storage;
    TcpSender m_tcpSender;
    PortFactory m_portFactory;
    std::unique_ptr<UdpSocket> m_udp;

    // Seconds not yet turned into ticks; negative after a tick that was forced ahead of time.
    float m_accumulator;
    float m_tickLength;
    // Seconds summed from update(); the time base for UDP sends and resends.
    float m_sessionClock;
    bool m_firstUpdate;
    bool m_commandAdded;
    // True while ticks run or a heartbeat is processed; battle commands added then go to
    // m_buffered.
    bool m_inUpdate;
    // A refused end turn is waiting for another try.
    bool m_endTurnDue;
    // The refused end turn was told: a connection that stays down is told once.
    bool m_endTurnRefusalTold = false;
    bool m_heartbeatSeen;
    int32_t m_lastEndTurnTick;
    int32_t m_lastSectorCommandTick;
    // Means something only once m_heartbeatSeen is set, as 0 is also a valid heartbeat tick.
    int32_t m_highestHeartbeatTick;
    CommandList m_buffered;
    // The one reserved command, between reserveCommand and attachCommandPayload or
    // cancelReservedCommand.
    std::unique_ptr<LogicEncodedCommand> m_pending;
};

} // namespace Zenthar
