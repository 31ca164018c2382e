/*
 * Hands a seven-word drop to the match, then tells the listener who launched which unit. encode
 * and decode share one word order, and the tick stays outside the body.
 */
#include "battle/match/GameEventAddUnit.h"

#include "battle/match/Match.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/GameWorld.h"

namespace kv {

GameEventAddUnit::GameEventAddUnit(int32_t tick, const int32_t values[WORDS]) : GameEvent(tick)
{
    for (int i = 0; i < WORDS; ++i) {
        drop[i] = values[i];
    }
}

GameEventAddUnit::GameEventAddUnit(int32_t tick) : GameEvent(tick) {}

void GameEventAddUnit::apply(Match& match)
{
    match.confirmDrop(drop);
    // Reports the match's current tick, not the one stamped on the event.
    match.listener().onUnitLaunched(match.tick, drop[0], drop[1]);
}

void GameEventAddUnit::encode(std::vector<uint8_t>& out) const
{
    for (int32_t word : drop) {
        appendWord(out, word);
    }
}

void GameEventAddUnit::decode(EventCursor& cursor)
{
    for (int32_t& word : drop) {
        word = cursor.readWord();
    }
}

void GameEventAddUnit::showPreview(Match&) const {}

} // namespace kv
