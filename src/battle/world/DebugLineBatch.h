#pragma once

namespace kv {

// The engine's debug overlay lines as the battle draws them (physics debug
// data, the match's lane and goal lines). The base draws nothing, which is
// what a headless world uses.
class DebugLineBatch {
public:
    virtual ~DebugLineBatch();
    // Switches to overlay drawing and starts a batch of lines of the width.
    virtual void begin(float width);
    // Points are (x, y, z); the colour is (r, g, b, a) in 0..1.
    virtual void drawLine(const float from[3], const float to[3], const float colour[4]);
    // Flushes the batch and restores the drawing state.
    virtual void end();
};

} // namespace kv
