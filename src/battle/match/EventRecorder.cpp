/*
 * Serialises a battle's events in the order they are added. start comes first, as it empties the
 * buffer and writes the header; finish closes the stream and does nothing on an empty buffer or a
 * second call.
 */
#include "battle/match/EventRecorder.h"

#include "battle/match/GameEvent.h"

namespace kv {

void EventRecorder::start(uint32_t seed, int32_t level0, int32_t level1, int32_t battleLevel)
{
    m_bytes.clear();
    m_finished = false;
    GameEvent::appendWord(m_bytes, static_cast<int32_t>(seed));
    GameEvent::appendWord(m_bytes, level0);
    GameEvent::appendWord(m_bytes, level1);
    GameEvent::appendWord(m_bytes, battleLevel);
}

void EventRecorder::add(const GameEvent& event, int32_t tick)
{
    m_bytes.push_back(static_cast<uint8_t>(event.getType()));
    GameEvent::appendWord(m_bytes, tick);
    event.encode(m_bytes);
}

void EventRecorder::finish()
{
    if (!m_finished && !m_bytes.empty()) {
        m_bytes.push_back(END_MARK);
        m_finished = true;
    }
}

} // namespace kv
