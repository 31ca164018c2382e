#include "protocol/session/DebugChannel.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "protocol/session/Session.h"

namespace Zenthar {

namespace {

struct DebugQueueEntry {
    std::string text;
    int32_t colour;
};

struct DebugQueue {
    std::mutex mutex;
    std::vector<DebugQueueEntry> entries;
    // Read and written on the main thread only.
    DebugMessageCallback callback;
};

DebugQueue& debugQueue()
{
    static DebugQueue queue;
    return queue;
}

} // namespace

Debug& Debug::instance()
{
    static Debug hud;
    return hud;
}

void Debug::print(const String& text, int32_t colour)
{
    queueMessage(text.c_str(), colour);
}

void Debug::queueMessage(const char* text, int32_t colour)
{
    DebugQueue& queue = debugQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.entries.push_back({text != nullptr ? text : "", colour});
}

void installDebugHud()
{
    Debugger::setDebugHud(&Debug::instance());
}

void setDebugMessageCallback(DebugMessageCallback callback)
{
    const bool set = static_cast<bool>(callback);
    debugQueue().callback = std::move(callback);
    if (set)
        Debug::queueMessage("Debug Messages Activated", -1);
}

void flushDebugMessages()
{
    DebugQueue& queue = debugQueue();
    if (!queue.callback)
        return;
    // Taken out under the lock and handed over outside it, so a sink that
    // queues a text of its own does not lock itself out.
    std::vector<DebugQueueEntry> entries;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        entries.swap(queue.entries);
    }
    for (const DebugQueueEntry& entry : entries)
        queue.callback(entry.text.c_str(), entry.colour);
}

void clearDebugMessages()
{
    DebugQueue& queue = debugQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.entries.clear();
    }
    Debugger::setDebugHud(nullptr);
}

void printEnvironment(int32_t environment)
{
    const std::string text = std::string("Environment: ") + getEnvironmentName(environment);
    Debug::queueMessage(text.c_str(), -1);
}

int32_t getQueuedDebugMessageCount()
{
    DebugQueue& queue = debugQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return static_cast<int32_t>(queue.entries.size());
}

} // namespace Zenthar
