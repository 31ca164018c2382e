#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class AiPlayer;
class Match;
class StateProtoFootball;

// Plays the player's side of a battle through the battle screen's own input:
// at every battle tick the built-in opponent's adviser, seeded from the
// battle, chooses in the battle's own 16.16 coordinates; a chosen card is
// tapped in the hand and slung through the screen's sling from the chosen
// ground points. Decided and played at exact ticks, the battle is the same
// however frames fall and in every build.
class AutoPlay {
public:
    AutoPlay();
    ~AutoPlay();
    AutoPlay(const AutoPlay&) = delete;
    AutoPlay& operator=(const AutoPlay&) = delete;

    // One battle tick of the screen's match.
    void tick(StateProtoFootball& screen, Match& match);
    void reset();
    int32_t plays() const { return m_plays; }

private:
    std::unique_ptr<AiPlayer> m_adviser;
    const Match* m_match = nullptr;
    uint32_t m_seed = 0;
    int32_t m_player = -1;
    int32_t m_plays = 0;
};

void setAutoPlayEnabled(bool enabled);
// Called before each battle tick the session runs, and each frame for the
// battles the frame steps itself (local ones): plays when enabled and the
// battle screen is on top.
void autoPlayTick();
void autoPlayFrame();
AutoPlay& autoPlay();

}  // namespace kv
