#pragma once

// The sample battle of the built-in opponent against itself, stepped one
// fixed 1/60 s frame at a time so a test can draw between the steps. With
// drawing on the world files its objects into the active world's lists each
// step, as the battle screen's world does.

#include <cstdint>
#include <vector>

#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/Match.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"

namespace rendertest {

class DrawnBattle {
public:
    DrawnBattle(uint32_t seed, bool drawing) {
        match.setUnitSystem(&units);
        match.setResources(&resources);
        match.mode = 2;
        match.start(false, true);
        // Drawing on: the world gathers its lists and render matrices.
        if (drawing) match.world->setFlags(match.world->flags() & ~kv::GameWorld::FLAG_NO_GRAPHICS);
        match.setOptions(2, seed, match.mode, -1, 0, -1);
        const kv::Match::PlayerLevelRecord records[2] = {{1, nullptr}, {1, nullptr}};
        match.setPlayerLevels(records, 2);
        for (int i = 0; i < 2; ++i) {
            match.players[i].rating = 1000;
            match.players[i].secondValue = 1000;
        }
        const int32_t decks[2][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
        match.setDecks(&decks[0][0], 2);
        prepared = match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60);
        match.aiPlaysAll = true;
        for (int i = 0; i < 2; ++i) {
            const uint32_t aiSeed = seed * 31u + static_cast<uint32_t>(i) + 1u;
            kv::AiPlayer* ai = kv::createAiPlayer(match, i, 0, 0, 0, aiSeed, -1);
            ai->random.setSeed(aiSeed);
            ai->mode = 7;
            match.aiPlayers[i] = ai;
        }
    }

    // One frame: this tick's events, then the match's update.
    void step() {
        match.events.deliver(match, match.tick);
        match.update(1.0f / 60.0f);
        if (match.state == kv::Match::ENDED_LOCALLY) {
            match.setServerResult(match.tick);
            match.endMatch();
        }
    }

    kv::GameWorld* world() { return match.world; }
    int32_t unitCount() const {
        const auto* list = match.world ? match.world->match()->getUnits() : nullptr;
        return list ? static_cast<int32_t>(list->size()) : 0;
    }

    // Declared first: the match calls them until it is gone.
    kv::UnitLayer units;
    kv::CatalogueResources resources;
    kv::Match match;
    int prepared = 0;
};

}  // namespace rendertest
