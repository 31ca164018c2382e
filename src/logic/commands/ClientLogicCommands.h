#pragma once

#include <cstdint>

class LogicCommand;

// The game's command table (kv::ClientLogic): the battle commands, the two
// reward server commands and the home commands the player issues. Later
// command families add rows.
namespace kv::ClientLogic {

// New, reset command (caller owns), or null for a type not in the table.
LogicCommand* createCommand(int32_t type);
// Builds the command of a raw record the session hands over: creates it and
// decodes the payload. Null for an unknown type or a payload that does not
// decode. The bytes stay the caller's.
LogicCommand* decodeCommand(int32_t type, const uint8_t* payload, int32_t length);

} // namespace kv::ClientLogic
