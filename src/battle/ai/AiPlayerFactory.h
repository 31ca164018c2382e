#pragma once

#include <cstdint>

namespace kv {

class AiPlayer;
class Match;

// The opponent of a match against the computer: kind 3 the Attack
// opponent, 2 the Defense waves, 1 the bomber, any other the default AI.
// paramA is the difficulty (and the bot name's mood), paramB the name index.
AiPlayer* createAiPlayer(Match& match, int side, int kind, int32_t paramA, int32_t paramB, uint32_t seed,
                         int32_t profile);

} // namespace kv
