#pragma once

#include <cstdint>

class LogicCommand;
class LogicEncodedCommand;
struct CommandSendRequest;

// The game's way to hand commands to the session, and the battle's start and
// end notices; all run through the installed turn synchronisation.
namespace Zenthar {

// Result codes of a submission.
constexpr int32_t COMMAND_ACCEPTED = 0;
constexpr int32_t COMMAND_NULL = 1;
constexpr int32_t COMMAND_NOT_RUNNING = 2;
constexpr int32_t COMMAND_FULL_UPDATE_PENDING = 3;
constexpr int32_t COMMAND_NOT_CONNECTED = 4;
constexpr int32_t COMMAND_ALREADY_PENDING = 5;
constexpr int32_t COMMAND_NONE_PENDING = 6;
constexpr int32_t COMMAND_TYPE_MISMATCH = 7;

// Step one: checks, stamps the ticks into the request and holds the command.
int32_t reserveCommand(CommandSendRequest* request);
// Step two: the encoded command; queued at home, sent at once in a battle.
int32_t attachCommandPayload(CommandSendRequest* request);
// A request that travels as a command in the next end turn: the command
// (executor := the logged-in account) is encoded into a record of its type
// that addCommand queues. 0, or addCommand's refusal (2, 3), reported as
// "CommandSend: Realtime Rejected (%d)" after the caller's prefix (the
// request's name and a space, or null); nothing is queued then.
int32_t sendCommandRequest(LogicCommand& command, const char* logPrefix = nullptr);
// Drops a reserved command whose payload will not come; false when none.
bool cancelReservedCommand();
// Takes the command (deleted when refused).
int32_t addCommand(LogicEncodedCommand* command);
// Battle end: go-home over TCP, turn state back to the start.
void sendGoHome();
// Before a battle: the home's last commands, turn state back to the start.
void sendHomeLogicStopped();
// Battle ticks of 16 ms in seconds (integer arithmetic).
int32_t secondsToTicks(int32_t seconds);

} // namespace Zenthar
