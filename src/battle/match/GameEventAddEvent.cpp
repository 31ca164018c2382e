/*
 * Carries a three-word record into Match::addBattleEvent. encode and decode walk the same array in
 * the same order, so one undoes the other; the tick is not part of the body and has to be supplied
 * separately.
 */
#include "battle/match/GameEventAddEvent.h"

#include "battle/match/Match.h"

namespace kv {

GameEventAddEvent::GameEventAddEvent(int32_t tick, const int32_t values[WORDS]) : GameEvent(tick)
{
    for (int i = 0; i < WORDS; ++i) {
        record[i] = values[i];
    }
}

GameEventAddEvent::GameEventAddEvent(int32_t tick) : GameEvent(tick) {}

void GameEventAddEvent::apply(Match& match)
{
    match.addBattleEvent(record);
}

void GameEventAddEvent::encode(std::vector<uint8_t>& out) const
{
    for (int32_t word : record) {
        appendWord(out, word);
    }
}

void GameEventAddEvent::decode(EventCursor& cursor)
{
    for (int32_t& word : record) {
        word = cursor.readWord();
    }
}

} // namespace kv
