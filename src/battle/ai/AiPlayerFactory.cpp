/*
 * Maps a kind number to a newly allocated opponent, which the caller receives as a raw pointer and
 * must free. Kinds 1 to 3 share one path: paramA goes to the constructor and, with paramB, selects
 * the bot name from the match's home.
 */
#include "battle/ai/AiPlayerFactory.h"

#include "battle/ai/AiPlayerAttack.h"
#include "battle/ai/AiPlayerBlastBomber.h"
#include "battle/ai/AiPlayerDefault.h"
#include "battle/ai/AiPlayerDefense.h"
#include "battle/ai/BattleHome.h"
#include "battle/match/Match.h"

#include <cstdlib>

namespace kv {

namespace {

// The name is empty when the home is the plain BattleHome.
void factoryNameScripted(const Match& match, AiPlayer& ai, int32_t mood, int32_t nameIndex)
{
    ai.name = match.home().getBotName(mood, nameIndex);
}

} // namespace

AiPlayer* createAiPlayer(Match& match, int side, int kind, int32_t paramA, int32_t paramB, uint32_t seed,
                         int32_t profile)
{
    switch (kind) {
    case 3: {
        auto* ai = new AiPlayerAttack(side, paramA, seed, kind);
        factoryNameScripted(match, *ai, paramA, paramB);
        return ai;
    }
    case 2: {
        auto* ai = new AiPlayerDefense(side, paramA, seed, kind);
        factoryNameScripted(match, *ai, paramA, paramB);
        return ai;
    }
    case 1: {
        auto* ai = new AiPlayerBlastBomber(side, paramA, seed, kind);
        factoryNameScripted(match, *ai, paramA, paramB);
        return ai;
    }
    // Unknown kinds land here too; paramA and paramB are ignored and no name is set.
    default:
        // The visual effects draw from the C generator; the battle's
        // opponent keeps its own generator at its default seed.
        std::srand(seed);
        return new AiPlayerDefault(match, side, seed, profile);
    }
}

} // namespace kv
