#pragma once

#include <cstdint>

namespace f {

class AppInterface;

// One entry of the touch table; entry 0 is read as the primary touch.
struct TouchPoint {
    int id = 0;
    int startX = 0, startY = 0;
    int x = 0, y = 0;
    int prevX = 0, prevY = 0;
    float pressure = 1.0f;
    bool down = false;
    // Has been more than 32 UI units from its start since it went down.
    bool moved = false;
    // Is now more than 256 UI units from its start.
    bool movedFar = false;
};

// The five-entry touch table and its routing to the application object.
// Platform touches are told apart by a 64-bit key (a finger, the mouse).
class TouchTable {
public:
    static constexpr int kSize = 5;

    TouchPoint points[kSize];

    TouchTable() { reset(); }

    // The process-wide table the game reads.
    static TouchTable& instance();

    // Ids 0-4, positions 0, pressure 1, every entry free (the application's
    // init does this on the first frame).
    void reset();
    // Touch calls go to the sink; null (before the first frame) records only.
    void setSink(AppInterface* sink) { m_sink = sink; }
    AppInterface* sink() const { return m_sink; }

    // New touches and moves are ignored while blocked (edge gesture, keyboard).
    // A touch that went down while all entries were taken is ignored for its
    // whole life.
    void began(uint64_t key, int x, int y, float pressure, bool blocked);
    // scale: the UI scale factor for the moved / movedFar distances.
    void moved(uint64_t key, int x, int y, float pressure, float scale, bool blocked);
    // Ended or cancelled: frees the entry even while blocked.
    void ended(uint64_t key);
    // Ends every touch still down (focus lost: the platform sends no cancel).
    void endAll();

    // Entry index of a platform touch, -1 when it holds none.
    int entryOf(uint64_t key) const;
    int activeCount() const;

private:
    uint64_t m_keys[kSize] = {};
    bool m_taken[kSize] = {};
    AppInterface* m_sink = nullptr;

    void endEntry(int index);
};

}  // namespace f
