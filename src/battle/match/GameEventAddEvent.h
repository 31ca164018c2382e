#pragma once

#include "battle/match/GameEvent.h"

namespace kv {

// A battle event (an emote or a similar signal): three words.
class GameEventAddEvent : public GameEvent {
public:
    static constexpr int WORDS = 3;

    GameEventAddEvent(int32_t tick, const int32_t record[WORDS]);
    explicit GameEventAddEvent(int32_t tick);
    int getType() const override { return ADD_EVENT; }
    void apply(Match& match) override;
    void encode(std::vector<uint8_t>& out) const override;
    void decode(EventCursor& cursor) override;
    size_t bodySize() const override { return WORDS * 4; }

    int32_t record[WORDS] = {};
};

} // namespace kv
