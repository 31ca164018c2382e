/*
 * Turns recorded bytes into match settings and queued events. The header is read first and
 * configures the match, then each record is decoded, checked and handed to the queue until the end
 * mark or the first error. Unit drops are checked against the match's players and decks, so the
 * player count and any decks must be set before loading.
 */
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
    // A null buffer counts as empty, so load answers BAD_HEADER instead of reading through it. The
    // bytes are not copied and must stay valid until load returns.
    m_length = bytes != nullptr ? length : 0;
    m_error = OK;
}

const char* ReplayReader::describe(int error)
{
    switch (error) {
    case OK:
        return "no error";
    case BAD_HEADER:
        return "the header is short or names a player level of 26 or more";
    case BAD_RECORD:
        return "a record of an unknown type or of a unit type outside 0..99";
    case TRUNCATED:
        return "a record is cut short";
    case NO_END_MARK:
        return "the recording ends without its end mark";
    case TRAILING:
        return "bytes follow the end mark";
    case BAD_TICK:
        return "a record's tick is negative or before the record ahead of it";
    case BAD_PLAYER:
        return "a drop of a player the battle does not have";
    case BAD_UNIT:
        return "a drop of a unit outside its player's deck";
    default:
        return "unknown error";
    }
}

namespace {

// A deck the battle was given (a replay set up before its decks cannot be
// checked against them).
bool replayDeckIsSet(const MatchDeck& deck)
{
    return deck.count > 0;
}

} // namespace

int ReplayReader::load(Match& match, TickEventQueue& queue)
{
    m_error = OK;
    EventCursor cursor{m_bytes, m_length, 0};
    // The header is four words of four bytes: seed, two player levels and the battle level.
    if (cursor.remaining() < 16) {
        m_error = BAD_HEADER;
        return m_error;
    }
    const int32_t seed = cursor.readWord();
    const int32_t level0 = cursor.readWord();
    const int32_t level1 = cursor.readWord();
    const int32_t battleLevel = cursor.readWord();
    // The options are applied before the levels are checked, so a header refused below has already
    // changed the match.
    match.setOptions(match.settings.playerCount, static_cast<uint32_t>(seed), 3, match.settings.challengeOverride,
                     battleLevel, -1);
    // The unsigned cast catches negative levels too: -1 becomes 4294967295 and fails the same
    // test.
    if (static_cast<uint32_t>(level0) >= 26 || static_cast<uint32_t>(level1) >= 26) {
        m_error = BAD_HEADER;
        return m_error;
    }
    int32_t lastTick = 0;
    for (;;) {
        if (cursor.remaining() == 0) {
            m_error = NO_END_MARK;
            break;
        }
        const uint8_t type = cursor.bytes[cursor.position++];
        if (type == 255) {
            if (cursor.remaining() > 0) {
                m_error = TRAILING;
            }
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
        // Records come in the order they were applied: a tick before the
        // one ahead would put the match out of sync.
        if (event->tick() < 0 || event->tick() < lastTick) {
            m_error = BAD_TICK;
            break;
        }
        // Equal ticks are accepted, so several records may share one: 10, 10, 12 passes, while 10,
        // 9 stops with BAD_TICK.
        lastTick = event->tick();
        if (type == GameEvent::ADD_UNIT) {
            const int32_t player = static_cast<GameEventAddUnit*>(event.get())->drop[0];
            const int32_t unit = static_cast<GameEventAddUnit*>(event.get())->drop[1];
            if (unit < 0 || unit > 99) {
                m_error = BAD_RECORD;
                break;
            }
            // The player index must be proven in range before it selects a deck below.
            if (player < 0 || player >= match.settings.playerCount || player >= Match::MAX_PLAYERS) {
                m_error = BAD_PLAYER;
                break;
            }
            const MatchDeck& deck = match.players[player].deck;
            if (replayDeckIsSet(deck) && deck.findCardIndex(unit) < 0) {
                m_error = BAD_UNIT;
                break;
            }
        }
        // Ownership passes to the queue only after every check; a record that fails one is freed
        // by its unique_ptr.
        queue.add(event.release());
    }
    return m_error;
}

} // namespace kv
