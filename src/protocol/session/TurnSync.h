#pragma once

#include <cstdint>

#include "protocol/wire/base/WireCommands.h"

class LogicEncodedCommand;
class LogicRealtimeListener;
class QuillonMessage;
struct CommandSendRequest;
class SectorHeartbeatMessage;
class UdpConnectionInfoMessage;

namespace Zenthar {

class RealtimeCb;

// The session's turn and battle synchronisation, with the command storage and
// the UDP battle channel: the session sets it up and tears it down with
// itself, runs its update, and hands it the turn and battle messages.
class TurnSync {
public:
    enum class UdpSend : int32_t { NoChannel = 0, Sent = 1, Refused = 2 };

    virtual ~TurnSync();

    // Every init and every stop of the session.
    virtual void onSessionInit() = 0;
    virtual void onSessionStop() = 0;
    // The current logic tick (the session asks only in run state 2).
    virtual int32_t getCurrentTick() = 0;
    // The full battle state has been asked for and not yet received.
    virtual bool isSectorStateRequested() = 0;
    // In a battle, the server's tick at its last heartbeat or full state (0
    // before the first); -1 outside a battle.
    virtual int32_t getHeartbeatTick() { return -1; }
    // The turn update, once per frame in run state 2.
    virtual void update(float dt) = 0;

    virtual void onHeartbeat(SectorHeartbeatMessage& message) = 0;
    // The battle state record (already inflated when it came compressed).
    virtual void onSectorState(const uint8_t* state, int32_t length) = 0;
    // A sector state that could not be read (it is asked for again).
    virtual void onSectorStateFailed() {}
    // A command the server made for us; 0 when taken, else the refusal code.
    virtual int32_t addServerCommand(WireCommand command) = 0;
    virtual void onBattleCommand(int32_t tick, WireCommand command) = 0;

    virtual void onUdpConnectionInfo(UdpConnectionInfoMessage& message) = 0;
    virtual void updateUdp(float dt) = 0;
    virtual void closeUdp() = 0;
    // NoChannel: the caller sends over TCP instead.
    virtual UdpSend sendOverUdp(QuillonMessage& message) = 0;

    // Command submission (result codes 0-7; see Zenthar::reserveCommand).
    virtual int32_t reserveCommand(CommandSendRequest* request);
    virtual int32_t attachCommandPayload(CommandSendRequest* request);
    // Drops the reserved command (never queued or sent); false when none.
    virtual bool cancelReservedCommand() { return false; }
    // Takes the command; 0 queued, 2 not running, 3 waiting for a full update.
    virtual int32_t addCommand(LogicEncodedCommand* command);
    virtual void sendGoHome() {}
    virtual void sendHomeLogicStopped() {}

    // The session's own realtime callback; null without a turn clock.
    virtual RealtimeCb* getRealtimeCb() { return nullptr; }
    // The listener the turns drive; null without a turn clock.
    virtual LogicRealtimeListener* getRealtimeListener() { return nullptr; }
    // False (nothing set) without a turn clock.
    virtual bool setRealtimeListener(LogicRealtimeListener*) { return false; }
};

// No synchronisation yet: tick 0, commands refused as not running, no UDP.
class NullTurnSync : public TurnSync {
public:
    void onSessionInit() override {}
    void onSessionStop() override {}
    int32_t getCurrentTick() override { return 0; }
    bool isSectorStateRequested() override { return false; }
    void update(float) override {}
    void onHeartbeat(SectorHeartbeatMessage&) override {}
    void onSectorState(const uint8_t*, int32_t) override {}
    int32_t addServerCommand(WireCommand) override { return 2; }
    void onBattleCommand(int32_t, WireCommand) override {}
    void onUdpConnectionInfo(UdpConnectionInfoMessage&) override {}
    void updateUdp(float) override {}
    void closeUdp() override {}
    UdpSend sendOverUdp(QuillonMessage&) override { return UdpSend::NoChannel; }
};

} // namespace Zenthar
