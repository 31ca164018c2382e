#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class LogicCommand;
class LogicLong;
class QuillonMessage;

// The client-service layer: one plain request function per server request,
// each behind the session's run guard, and the game's callback slots that
// the handlers fill from received messages. Main thread only.
namespace th {

// Records handed to data callbacks are valid only during the call.
using DataCallback = std::function<void(int32_t code, const void* record, const void* second)>;
using DirectCallback = std::function<void(int32_t code, int32_t a, int32_t b)>;

// Where requests go. Unset: the running session's message manager and its
// command submission. Tests record here.
using MessageSender = std::function<void(std::unique_ptr<QuillonMessage> message)>;
// Returns 0 when queued, else the session's refusal code.
using CommandSender = std::function<int32_t(LogicCommand& command, const char* logPrefix)>;
void setMessageSender(MessageSender sender);
void setCommandSender(CommandSender sender);

// The run guard: true in run state 2, else logs the text ("ERROR: Not
// running" when null) and returns false.
bool isRunning(const char* refusalText = nullptr);
// Unchecked hand-over of a built request (the caller ran the guard).
void sendMessage(std::unique_ptr<QuillonMessage> message);
// Logs a refusal as "<prefix> CommandSend: Realtime Rejected (%d)".
int32_t sendCommand(LogicCommand& command, const char* logPrefix);

// The logged-in account, as the handlers compare it with members and senders.
void setOwnAvatarId(int64_t id);
int64_t getOwnAvatarId();

// The one registered listener of a feature (borrowed; null for none).
template <class Listener>
Listener*& listenerSlot()
{
    static Listener* listener = nullptr;
    return listener;
}

// A service log line (the session's log).
void log(const char* text);

// 64-bit ids travel as two ints, high word first.
inline int32_t highWord(int64_t id) { return static_cast<int32_t>(static_cast<uint64_t>(id) >> 32); }
inline int32_t lowWord(int64_t id) { return static_cast<int32_t>(static_cast<uint64_t>(id) & 0xffffffffu); }
inline int64_t joinWords(int32_t high, int32_t low)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                static_cast<uint32_t>(low));
}

} // namespace th
