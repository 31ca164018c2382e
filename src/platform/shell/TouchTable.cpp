/*
 * Maps platform touch keys to a small fixed set of entries and forwards each accepted change to
 * the sink, if one is set. A touch claims an entry when it begins, is found by key while it moves,
 * and gives the entry back when it ends. The entry is updated before the sink hears of a change.
 */
#include "platform/shell/TouchTable.h"

#include "platform/shell/AppInterface.h"

namespace f {

TouchTable& TouchTable::instance() {
    static TouchTable table;
    return table;
}

// Drops held touches without telling the sink, which itself stays set.
void TouchTable::reset() {
    for (int i = 0; i < kSize; ++i) {
        points[i] = TouchPoint();
        points[i].id = i;
        m_taken[i] = false;
        m_keys[i] = 0;
    }
}

int TouchTable::entryOf(uint64_t key) const {
    for (int i = 0; i < kSize; ++i) {
        // Free entries hold key 0, so the taken test keeps a touch whose key is 0 from matching
        // one of them.
        if (m_taken[i] && m_keys[i] == key)
            return i;
    }
    return -1;
}

int TouchTable::activeCount() const {
    int count = 0;
    for (bool taken : m_taken)
        count += taken ? 1 : 0;
    return count;
}

void TouchTable::began(uint64_t key, int x, int y, float pressure, bool blocked) {
    if (blocked || entryOf(key) >= 0)
        return;
    int index = -1;
    // The lowest free entry wins. If touches hold 0 and 1 and the first ends, the next new touch
    // gets entry 0.
    for (int i = 0; i < kSize; ++i) {
        if (!m_taken[i]) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    m_taken[index] = true;
    m_keys[index] = key;
    TouchPoint& p = points[index];
    p.pressure = pressure;
    p.startX = p.x = p.prevX = x;
    p.startY = p.y = p.prevY = y;
    p.moved = false;
    p.movedFar = false;
    p.down = true;
    if (m_sink)
        m_sink->touchBegan(p.id, x, y, pressure);
}

void TouchTable::moved(uint64_t key, int x, int y, float pressure, float scale, bool blocked) {
    if (blocked)
        return;
    const int index = entryOf(key);
    if (index < 0)
        return;
    TouchPoint& p = points[index];
    p.pressure = pressure;
    p.x = x;
    p.y = y;
    // The step is measured from the last accepted move, so prevX and prevY may change only after
    // this call. Moves dropped while blocked show up as one larger step later.
    if (m_sink)
        m_sink->touchMoved(p.id, x, y, x - p.prevX, y - p.prevY, pressure);
    p.prevX = x;
    p.prevY = y;
    const float dx = float(x - p.startX) * scale;
    const float dy = float(y - p.startY) * scale;
    // Compared squared to avoid a root: 1024 is 32 squared and 65536 is 256 squared. At scale 1 an
    // offset of 20, 30 gives 1300, which sets moved but not movedFar.
    const float d2 = dx * dx + dy * dy;
    if (d2 > 1024.0f)
        p.moved = true;
    p.movedFar = d2 > 65536.0f;
}

void TouchTable::endEntry(int index) {
    TouchPoint& p = points[index];
    // The points are public, so down may have been cleared elsewhere; the sink then gets no end,
    // but the entry is freed all the same.
    if (p.down) {
        p.down = false;
        if (m_sink)
            m_sink->touchEnded(p.id, p.x, p.y);
    }
    m_taken[index] = false;
    m_keys[index] = 0;
}

void TouchTable::ended(uint64_t key) {
    const int index = entryOf(key);
    if (index >= 0)
        endEntry(index);
}

void TouchTable::endAll() {
    for (int i = 0; i < kSize; ++i) {
        if (m_taken[i])
            endEntry(i);
    }
}

}  // namespace f
