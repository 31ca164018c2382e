#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class Match;

// A reading position over bytes that it does not own.
struct EventCursor {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    size_t position = 0;

    size_t remaining() const { return position <= length ? length - position : 0; }
    // A little-endian word; the caller checked that four bytes remain.
    int32_t readWord();
};

// Something a player put into the battle from outside, stamped with the
// tick at which it applies. Bodies are little-endian signed words.
class GameEvent {
public:
    enum Type { ADD_UNIT = 1, ADD_EVENT = 2, DBG_DROP_BOX = 3 };

    explicit GameEvent(int32_t tick) : m_tick(tick) {}
    virtual ~GameEvent();
    virtual int getType() const = 0;
    virtual void apply(Match& match) = 0;
    virtual void encode(std::vector<uint8_t>& out) const = 0;
    // The caller checked that bodySize() bytes remain.
    virtual void decode(EventCursor& cursor) = 0;
    virtual size_t bodySize() const = 0;

    int32_t tick() const { return m_tick; }
    void setTick(int32_t tick) { m_tick = tick; }

    static void appendWord(std::vector<uint8_t>& out, int32_t word);

private:
    int32_t m_tick;
};

} // namespace kv
