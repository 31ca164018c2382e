#pragma once
// A raw client's friendly challenges, sent as the home command of an end
// turn: a direct one to another account, or one posted in the clan stream.
#include <cstdint>
#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "codec/ByteStream.h"
#include "support/SoakDriver.h"

namespace soak_test {

inline bool sendChallengeCommand(SoakClient& client, LogicChallengeCommand& command)
{
    ByteStream encoded(64);
    command.encode(encoded);
    auto wire = std::make_unique<LogicEncodedCommand>();
    wire->setType(LogicChallengeCommand::TYPE);
    wire->setPayload(encoded.getByteArray(), encoded.getOffset());
    WireCommandList commands;
    commands.add(std::move(wire));
    EndClientTurnMessage turn;
    turn.setTick(5);
    turn.setCommands(std::move(commands));
    return client.send(turn);
}

inline bool sendDirectChallenge(SoakClient& client, int32_t targetLow, const char* text)
{
    LogicChallengeCommand command;
    command.setMessage(String(text));
    command.setTarget(new LogicLong(0, targetLow), String(""), 1, true);
    return sendChallengeCommand(client, command);
}

inline bool sendClanChallenge(SoakClient& client, const char* text)
{
    LogicChallengeCommand command;
    command.setMessage(String(text));
    command.setFirstFlag(true);
    return sendChallengeCommand(client, command);
}

}  // namespace soak_test
