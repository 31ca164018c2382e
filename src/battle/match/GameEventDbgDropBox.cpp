/*
 * Performs a local drop in three steps: the card goes back through returnCard, the unit is
 * dropped, and the listener is told.
 */
#include "battle/match/GameEventDbgDropBox.h"

#include "battle/match/Match.h"
#include "battle/world/GameWorldListener.h"

namespace kv {

GameEventDbgDropBox::GameEventDbgDropBox(int32_t playerIndex, int32_t unit, int32_t unitLevel, int32_t anchorX,
                                         int32_t anchorY, int32_t dragX, int32_t dragY, int32_t tick)
    : GameEvent(tick), player(playerIndex), unitType(unit), level(unitLevel), window{anchorX, anchorY, dragX, dragY}
{
}

void GameEventDbgDropBox::apply(Match& match)
{
    // The unsigned cast lets one test refuse negative types too: -1 becomes 4294967295.
    if (static_cast<uint32_t>(unitType) >= 100) {
        return;
    }
    match.returnCard(player, unitType);
    AimWindow w = window;
    // Players 0 and 2 map to side 0, players 1 and 3 to side 1.
    match.dropUnit(player & 1, unitType, level, w, true);
    match.listener().onUnitLaunched(this->tick(), player, unitType);
}

void GameEventDbgDropBox::encode(std::vector<uint8_t>& out) const
{
    // The six words leave out player, so decode keeps the one given to the constructor.
    for (int32_t word : {unitType, level, window.anchorX, window.anchorY, window.dragX, window.dragY}) {
        appendWord(out, word);
    }
}

void GameEventDbgDropBox::decode(EventCursor& cursor)
{
    unitType = cursor.readWord();
    level = cursor.readWord();
    window.anchorX = cursor.readWord();
    window.anchorY = cursor.readWord();
    window.dragX = cursor.readWord();
    window.dragY = cursor.readWord();
}

} // namespace kv
