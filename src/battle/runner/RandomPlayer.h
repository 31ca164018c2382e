#pragma once

#include "battle/ai/AiPlayer.h"

namespace kv {

// A stand-in opponent for headless battles: now and then it picks a hand
// card it can afford and aims it at random inside its side's aim window.
// Every choice comes from its own generator, so a seed replays it.
class RandomPlayer : public AiPlayer {
public:
    RandomPlayer(int playerIndex, uint32_t seed);
    void reset(Match& match, int32_t rating) override;
    // A play: kind 1 with the unit, level -1 (the deck's) and the window as base and aim.
    void think(Match& match, AiDecision& decision, float dt) override;
    int32_t getProfile() const override { return -1; }

private:
    int32_t m_wait = 60;
};

} // namespace kv
