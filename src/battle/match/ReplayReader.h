#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

class Match;
class TickEventQueue;

// Reads a recorded event stream back into a match: the header sets the
// match up, every record is queued for its tick. It does not own the bytes.
class ReplayReader {
public:
    enum Error {
        OK = 0,
        BAD_HEADER = 1,    // shorter than the header, or a player level of 26 or more
        BAD_RECORD = 2,    // an unknown record type, or a unit type outside 0..99
        TRUNCATED = 3,     // a record cut short by the end of the stream
        NO_END_MARK = 4,   // the stream ends without its end mark (255)
        TRAILING = 5,      // bytes after the end mark
        BAD_TICK = 6,      // a negative tick, or one before the record ahead of it
        BAD_PLAYER = 7,    // a drop of a player the battle does not have
        BAD_UNIT = 8,      // a drop of a unit outside its player's deck
    };
    // What an error code means, for the player's message and the logs.
    static const char* describe(int error);

    void setStream(const uint8_t* bytes, size_t length);
    // Events read before an error stay queued; the caller refuses the
    // replay on any error.
    int load(Match& match, TickEventQueue& queue);
    void finish() {}
    int error() const { return m_error; }

private:
    const uint8_t* m_bytes = nullptr;
    size_t m_length = 0;
    int m_error = OK;
};

} // namespace kv
