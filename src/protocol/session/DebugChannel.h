#pragma once

#include <cstdint>
#include <functional>

class String;

namespace Zenthar {

// The game's sink for the session's short debug texts (text, colour).
using DebugMessageCallback = std::function<void(const char* text, int32_t colour)>;

// The session's debug HUD: texts printed to it wait in a queue (any thread
// may queue) until the session update hands them to the game's sink.
class Debug {
public:
    static Debug& instance();
    void print(const String& text, int32_t colour);
    static void queueMessage(const char* text, int32_t colour);
};

// Installs the HUD with Debugger (from init, when debug messages are asked for).
void installDebugHud();
// Stores the sink (empty clears it); a set sink is greeted with "Debug Messages Activated".
void setDebugMessageCallback(DebugMessageCallback callback);
// Hands every queued text to the sink, in order; without a sink they stay queued.
void flushDebugMessages();
// Drops the queued texts and uninstalls the HUD.
void clearDebugMessages();
// Queues "Environment: " with the environment's name.
void printEnvironment(int32_t environment);
int32_t getQueuedDebugMessageCount();

} // namespace Zenthar
