// A battle log from arbitrary JSON text: never more than four players are
// read, and every player index the log hands out exists.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "logic_forms.h"
#include "logic/battle/LogicBattleLog.h"
#include "logic/battle/LogicBattleLogPlayer.h"
#include "logic/cards/LogicSpellDeck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    std::unique_ptr<LogicJSONObject> object = fuzzforms::parseObject(reinterpret_cast<const char*>(data), size);
    if (object == nullptr) {
        return 0;
    }
    LogicBattleLog log;
    const int32_t warnings = log.loadFromJSON(object.get());
    fuzzforms::check(warnings >= 0 && warnings <= LogicBattleLog::PLAYER_COUNT + 1);
    fuzzforms::check(log.getPlayerCount() >= 0 && log.getPlayerCount() <= LogicBattleLog::PLAYER_COUNT);
    for (int32_t i = 0; i < log.getPlayerCount(); ++i) {
        const LogicBattleLogPlayer* player = log.getPlayer(i);
        fuzzforms::check(player != nullptr);
        if (const LogicSpellDeck* deck = player->getSpells()) {
            fuzzforms::check(deck->getSpellCount() <= LogicSpellDeck::SIZE);
        }
    }
    // Loading twice replaces what the first load made.
    log.loadFromJSON(object.get());
    return 0;
}
