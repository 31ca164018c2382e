/*
 * Test bench for turn synchronisation without a network. The fixture installs a hand-moved clock,
 * a recording log and a SessionTurnSync as the global services, then routes ticks, checksums,
 * restores and commands to a PeerBattle. Outgoing messages end up as copied frames in sent, and
 * the helpers decode them; incoming heartbeats are built and handed straight to the sync. SetUp
 * must install services and callbacks before the session starts, and TearDown withdraws them
 * because they point into the fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/SessionTurnSync.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/session/MonotonicClock.h"
#include "server/PeerBattle.h"

namespace turn_test {

// Time stands still until a test adds to now, so heartbeat intervals are exact.
class TurnClock : public Zenthar::MonotonicClock {
public:
    int64_t nowMilliseconds() override { return now; }
    int64_t now = 1000;
};

class TurnLog : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel, const String& text) override { lines.emplace_back(text.c_str()); }
    // Counts the lines that contain text anywhere; a line that holds it twice still counts once.
    int32_t count(const std::string& text) const
    {
        int32_t n = 0;
        for (const std::string& line : lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;
};

// Holds a copy of the payload, since the sender destroys the message before it returns.
struct SentFrame {
    int32_t type;
    std::vector<uint8_t> payload;
};

// Decodes a recorded frame into a message of type M (the test owns it).
template <class M>
std::unique_ptr<M> decodeSent(const SentFrame& frame)
{
    auto message = std::make_unique<M>();
    auto* bytes = new uint8_t[frame.payload.size() + 1];
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (!frame.payload.empty())
        std::memcpy(bytes, frame.payload.data(), frame.payload.size());
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value; after a
    // failed decode the caller still gets a message.
    EXPECT_EQ(message->decodePayload(0, bytes, static_cast<int32_t>(frame.payload.size())), MessageDecodeResult::Ok);
    return message;
}

// The commands an end turn carried.
inline WireCommandList endTurnCommands(const SentFrame& frame)
{
    return decodeSent<EndClientTurnMessage>(frame)->takeCommands();
}

// The payload is four bytes even for types that don't read it, with value 0 by default.
inline std::unique_ptr<LogicEncodedCommand> makeCommand(int32_t type, int32_t payloadValue = 0)
{
    auto command = std::make_unique<LogicEncodedCommand>();
    command->setType(type);
    uint8_t payload[4];
    PeerBattle::encodePayload(payloadValue, payload);
    command->setPayload(payload, 4);
    return command;
}

// The session's turn synchronisation on its own: no connection, TCP sends
// recorded, the clock moved by hand, run state 2. The game side is a
// PeerBattle behind the tick, checksum and restore callbacks; command type 1
// adds its payload to it, other unknown types succeed.
class TurnSyncFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Zenthar::SessionServices services;
        services.clock = &clock;
        services.log = &log;
        // Makes the global functions, such as addCommand, work on this fixture's sync.
        services.turnSync = &sync;
        Zenthar::setServices(services);
        sync.setTcpSender([this](RawMessage* raw) {
            // The sender owns the message from here, so it is freed on the refused path too.
            std::unique_ptr<RawMessage> owned(raw);
            // False tells the sync that the send was refused; nothing is recorded, so sent lists
            // accepted frames only.
            if (refuseSends)
                return false;
            SentFrame frame{owned->getType(), {}};
            if (owned->getPayload() != nullptr)
                frame.payload.assign(owned->getPayload(), owned->getPayload() + owned->getLength());
            sent.push_back(std::move(frame));
            return true;
        });
        Zenthar::setLogicTickCallback([this] { battle.tick(); });
        Zenthar::setChecksumCallback([this] { return battle.getChecksum(); });
        Zenthar::setRestoreStateCallback(
            [this](const uint8_t* bytes, int32_t count, int32_t) { return battle.restore(bytes, count); });
        Zenthar::setServerCommandCallback([this](const Zenthar::ServerCommandRecord& command, int32_t flags) {
            // Packs both numbers into one, readable while flags is a single digit: type 1 with
            // flags 2 gives 12.
            executed.push_back(command.type * 10 + flags);
            int32_t value = 0;
            // The battle changes only for its own type run with flags 2. The type is tested first,
            // so other payloads are never decoded.
            if (command.type == PeerBattle::COMMAND_TYPE && flags == 2 &&
                PeerBattle::decodePayload(command.payload, command.length, &value))
                battle.apply(value);
            return 0;
        });
        sync.onSessionInit();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        Zenthar::setRealtimeMode(1);
    }

    void TearDown() override
    {
        // Stops the session while its callbacks and services are still in place. A test may have
        // stopped it already, so a second stop must be harmless.
        sync.onSessionStop();
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        Zenthar::setRealtimeMode(1);
        // The battle, callbacks and services all refer to members of this fixture, which is
        // destroyed after the test.
        Zenthar::setBattle(nullptr);
        Zenthar::clearCallbacks();
        Zenthar::setServices(Zenthar::SessionServices());
    }

    // Dereferences without a check, so it may be called only while the session has a game mode.
    Zenthar::GameMode& game() { return *sync.getGameMode(); }

    std::vector<SentFrame> sentOfType(int32_t type) const
    {
        std::vector<SentFrame> out;
        for (const SentFrame& frame : sent) {
            if (frame.type == type)
                out.push_back(frame);
        }
        return out;
    }

    // Into a battle: mode 2 and the battle published.
    void enterBattle()
    {
        Zenthar::setRealtimeMode(2);
        Zenthar::setBattle(&battle);
    }

    // A heartbeat for turn with the server's checksum and commands.
    void heartbeat(int32_t turn, int32_t checksum, const Zenthar::CommandList& commands = {})
    {
        SectorHeartbeatMessage message;
        message.setTurn(turn);
        message.setChecksum(checksum);
        if (!commands.empty()) {
            WireCommandList list;
            for (const auto& command : commands)
                list.add(std::unique_ptr<LogicEncodedCommand>(command->clone()));
            message.setCommands(std::move(list));
        }
        sync.onHeartbeat(message);
        message.destruct();
    }

    // Clock and log are declared before sync, so they are destroyed after it.
    TurnClock clock;
    TurnLog log;
    Zenthar::SessionTurnSync sync;
    // Reference battles must use the same seed, 7, for their checksums to match.
    PeerBattle battle{7};
    std::vector<SentFrame> sent;
    std::vector<int32_t> executed;
    bool refuseSends = false;
};

} // namespace turn_test
