#pragma once

#include <cstdint>

namespace kv {

// A table of 2048 floats in [0, 1) (14-bit steps) with one rolling cursor,
// shared by everything that only draws: particles, camera shake, blinks and
// other jitter. It never feeds the battle simulation, so its seed (the time
// of day in the application, anything in tests) changes no checksum. Each
// thread has a table and cursor of its own (battles may play on several).
class VisualRandom {
public:
    static constexpr int SIZE = 2048;

    // Fills the table from the C generator seeded with the seed; cursor 0.
    static void fill(uint32_t seed);
    // Seeded with the current time of day in whole seconds.
    static void fillFromClock();
    // The cursor is advanced first, then its entry read.
    static float next();
    // An entry by any index (wrapped), for the readers that keep the cursor themselves.
    static float at(uint32_t index);
    static uint32_t& cursor();
};

inline float nextVisualRandom()
{
    return VisualRandom::next();
}

// A visual value the battle itself stores or acts on (a pulse's pause, a
// hop, a leader's clip), in the table's steps but a function of its two
// keys alone: every runner of a battle, drawn or headless, started or
// restored, stores the same whatever its drawing took from the table.
float keyedVisualRandom(uint32_t first, uint32_t second);

} // namespace kv
