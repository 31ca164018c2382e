/*
 * Holds battle events until their tick and frees them afterwards. deliver works in two passes,
 * first previews and applies, then deletes, so an event stays valid while others are being
 * applied.
 */
#include "battle/match/TickEventQueue.h"

#include "battle/match/GameEventAddUnit.h"
#include "battle/match/Match.h"

#include <cstdint>

namespace kv {

TickEventQueue::~TickEventQueue()
{
    clear();
}

void TickEventQueue::add(GameEvent* event)
{
    if (event != nullptr) {
        m_events.push_back(event);
    }
}

void TickEventQueue::deliver(Match& match, int32_t tick)
{
    // The size is read anew each round, so an event that apply adds for this same tick is still
    // reached.
    for (size_t i = 0; i < m_events.size(); ++i) {
        GameEvent* event = m_events[i];
        if (event->getType() == GameEvent::ADD_UNIT && static_cast<int64_t>(event->tick()) == int64_t{tick} + 30) {
            static_cast<GameEventAddUnit*>(event)->showPreview(match);
        }
        if (event->tick() == tick) {
            event->apply(match);
        }
    }
    size_t i = 0;
    while (i < m_events.size()) {
        GameEvent* event = m_events[i];
        if (event->tick() > tick) {
            ++i;
            continue;
        }
        // A late event is reported and deleted without having been applied.
        if (event->tick() < tick) {
            match.reportOutOfSync();
        }
        delete event;
        // The index stays put, because the event moved here has not been checked yet.
        m_events[i] = m_events.back();
        m_events.pop_back();
    }
}

int32_t TickEventQueue::nextTick() const
{
    int32_t next = INT32_MAX;
    for (const GameEvent* event : m_events) {
        next = event->tick() < next ? event->tick() : next;
    }
    return next;
}

void TickEventQueue::clear()
{
    for (GameEvent* event : m_events) {
        delete event;
    }
    m_events.clear();
}

} // namespace kv
