#pragma once

#include <cstdint>

namespace kv {

class StateProtoFootball;

// Plays the player's side of a battle through the battle screen's own input,
// as a person would: a card tap selects a hand slot, then a drag on the
// field slings it. It waits for the mana the card costs, plays the hand's
// slots in turn and aims a little way into the field from our half.
class AutoPlay {
public:
    // Battle ticks between a play's touches, so each gesture lands whole;
    // counted in ticks, the plays fall on the same ticks however many
    // frames a tick takes.
    static constexpr int32_t GestureTicks = 2;
    // Ticks between two plays (a person does not play every frame).
    static constexpr int32_t TicksBetweenPlays = 45;

    // One frame: the next step of the gesture in progress, or a new play.
    void frame(StateProtoFootball& screen);
    void reset();
    int32_t plays() const { return m_plays; }

private:
    int32_t m_step = 0;
    int32_t m_nextSlot = 0;
    int32_t m_lastPlayTick = -1000000;
    int32_t m_plays = 0;
    int32_t m_waitUntilTick = 0;
};

void setAutoPlayEnabled(bool enabled);
bool autoPlayEnabled();
// Called each frame after the application's: plays when enabled and the
// battle screen is on top.
void autoPlayFrame();
AutoPlay& autoPlay();

}  // namespace kv
