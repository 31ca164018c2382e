/*
 * Converts words to and from bytes by shifting, lowest byte first, so the result does not depend
 * on the machine's byte order. readWord also moves the cursor four bytes on.
 */
#include "battle/match/GameEvent.h"

namespace kv {

int32_t EventCursor::readWord()
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(bytes[position + static_cast<size_t>(i)]) << (8 * i);
    }
    position += 4;
    return static_cast<int32_t>(v);
}

GameEvent::~GameEvent() = default;

void GameEvent::appendWord(std::vector<uint8_t>& out, int32_t word)
{
    const uint32_t v = static_cast<uint32_t>(word);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

} // namespace kv
