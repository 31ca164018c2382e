#include "battle/match/ReplayReader.h"

#include "battle/match/GameEventAddEvent.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/Match.h"
#include "battle/match/TickEventQueue.h"

#include <memory>

namespace kv {

void ReplayReader::setStream(const uint8_t* bytes, size_t length)
{
    m_bytes = bytes;
    m_length = bytes != nullptr ? length : 0;
    m_error = OK;
}

int ReplayReader::load(Match& match, TickEventQueue& queue)
{
    m_error = OK;
    EventCursor cursor{m_bytes, m_length, 0};
    if (cursor.remaining() < 16) {
        m_error = BAD_HEADER;
        return m_error;
    }
    const int32_t seed = cursor.readWord();
    const int32_t level0 = cursor.readWord();
    const int32_t level1 = cursor.readWord();
    const int32_t battleLevel = cursor.readWord();
    match.setOptions(match.settings.playerCount, static_cast<uint32_t>(seed), 3, match.settings.challengeOverride,
                     battleLevel, -1);
    if (static_cast<uint32_t>(level0) >= 26 || static_cast<uint32_t>(level1) >= 26) {
        m_error = BAD_HEADER;
        return m_error;
    }
    while (cursor.remaining() > 0) {
        const uint8_t type = cursor.bytes[cursor.position++];
        if (type == 255) {
            break;
        }
        std::unique_ptr<GameEvent> event;
        if (type == GameEvent::ADD_UNIT) {
            event = std::make_unique<GameEventAddUnit>(0);
        } else if (type == GameEvent::ADD_EVENT) {
            event = std::make_unique<GameEventAddEvent>(0);
        } else {
            m_error = BAD_RECORD;
            break;
        }
        // The tick and the whole body must be there before anything is read.
        if (cursor.remaining() < 4 + event->bodySize()) {
            m_error = TRUNCATED;
            break;
        }
        event->setTick(cursor.readWord());
        event->decode(cursor);
        if (type == GameEvent::ADD_UNIT) {
            const int32_t unit = static_cast<GameEventAddUnit*>(event.get())->drop[1];
            if (unit < 0 || unit > 99) {
                m_error = BAD_RECORD;
                break;
            }
        }
        queue.add(event.release());
    }
    return m_error;
}

} // namespace kv
