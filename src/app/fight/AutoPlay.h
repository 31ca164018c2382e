#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class AiPlayerDefault;
class Match;
class StateProtoFootball;

// Plays the player's side of a battle through the battle screen's own input,
// as a person would: a card tap selects a hand slot, then a drag on the
// field slings it. The built-in AI (its own, seeded from the battle, so a
// seed plays the same every run) chooses the card and the launch; the pull
// that gives that launch is made from our half of the field.
class AutoPlay {
public:
    // Battle ticks between a play's touches, so each gesture lands whole;
    // counted in ticks, the plays fall on the same ticks however many
    // frames a tick takes.
    static constexpr int32_t GestureTicks = 2;
    // Ticks between two plays (a person does not play every frame).
    static constexpr int32_t TicksBetweenPlays = 45;

    AutoPlay();
    ~AutoPlay();
    AutoPlay(const AutoPlay&) = delete;
    AutoPlay& operator=(const AutoPlay&) = delete;

    // One frame: the next step of the gesture in progress, or a new play.
    void frame(StateProtoFootball& screen);
    void reset();
    int32_t plays() const { return m_plays; }

private:
    // The window points of a touch that gives the launch the AI chose;
    // false when a touch cannot make it.
    static bool gestureFor(const StateProtoFootball& screen, const Match& m, int32_t unit, const int32_t window[4],
                           int32_t from[2], int32_t to[2]);

    std::unique_ptr<AiPlayerDefault> m_brain;
    int32_t m_brainTick = -1;
    uint32_t m_brainSeed = 0;
    int32_t m_from[2] = {0, 0};
    int32_t m_to[2] = {0, 0};
    int32_t m_step = 0;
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
