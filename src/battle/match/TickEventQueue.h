#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class GameEvent;
class Match;

// Events waiting for their tick; owns them.
class TickEventQueue {
public:
    TickEventQueue() = default;
    ~TickEventQueue();
    TickEventQueue(const TickEventQueue&) = delete;
    TickEventQueue& operator=(const TickEventQueue&) = delete;

    void add(GameEvent* event);
    // Previews add-unit events 30 ticks ahead, applies this tick's events,
    // reports out-of-sync for any already past, then drops every event at
    // or before the tick (the last one moves into its place).
    void deliver(Match& match, int32_t tick);
    void clear();
    size_t size() const { return m_events.size(); }
    // The waiting events in delivery order.
    const std::vector<GameEvent*>& pending() const { return m_events; }
    // The earliest queued tick; INT32_MAX when nothing waits.
    int32_t nextTick() const;

private:
    std::vector<GameEvent*> m_events;
};

} // namespace kv
