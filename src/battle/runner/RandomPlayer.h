#pragma once

#include "battle/match/AiPlayer.h"

namespace kv {

// A stand-in opponent for headless battles: now and then it picks a hand
// card it can afford and aims it at random inside its side's aim window.
// Every choice comes from its own generator, so a seed replays it.
class RandomPlayer : public AiPlayer {
public:
    RandomPlayer(int playerIndex, uint32_t seed);
    // A play: kind 1, values {unit, level -1 (the deck's), anchorX, anchorY, dragX, dragY}.
    void think(Match& match, AiDecision& decision, float dt) override;

private:
    int32_t m_wait = 60;
};

} // namespace kv
