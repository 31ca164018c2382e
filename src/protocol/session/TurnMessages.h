#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/session/CommandStorage.h"
#include "protocol/wire/base/WireFields.h"

class LogicEncodedCommand;

// The command-carrying parts of the turn and battle messages, as the session
// writes and reads them.
namespace TurnMessages {

// VInt count, then each command.
WireBytes encodeCommandList(const Zenthar::CommandList& commands);
// The end turn's tail: the command list, then its empty byte array.
WireBytes encodeEndTurnTail(const Zenthar::CommandList& commands);
// The sector command's tail: has-command flag, then the command.
WireBytes encodeSectorCommandTail(const LogicEncodedCommand* command);
// One command (server and debug types allowed); null when it does not read.
std::unique_ptr<LogicEncodedCommand> decodeCommand(const WireBytes& bytes);
// The sector command's tail; null when it has no command or it does not read.
std::unique_ptr<LogicEncodedCommand> decodeSectorCommandTail(const WireBytes& bytes);

struct HeartbeatTail {
    Zenthar::CommandList commands;
    std::vector<uint8_t> state;
};
// At most 1000 commands; reading stops at the first one that does not read,
// keeping those before it.
HeartbeatTail decodeHeartbeatTail(const WireBytes& bytes);
WireBytes encodeHeartbeatTail(const Zenthar::CommandList& commands, const std::vector<uint8_t>& state);

} // namespace TurnMessages
