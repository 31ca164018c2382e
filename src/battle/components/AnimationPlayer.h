#pragma once

namespace kv {

// The drawing side's skeletal animation player as the battle drives it:
// a leader advances it every tick and picks the next animation when it
// wraps. Nothing it does reaches the simulation.
class AnimationPlayer {
public:
    virtual ~AnimationPlayer() = default;
    // True when the time passed the animation's end (and wrapped).
    virtual bool advance(float seconds) = 0;
    // Starts the set's animation from time 0.
    virtual void start(int animation) = 0;
};

} // namespace kv
