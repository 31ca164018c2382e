#pragma once

#include "battle/match/GameEvent.h"

namespace kv {

// A confirmed unit drop: {player, unit type, level, anchorX, anchorY, dragX, dragY}.
class GameEventAddUnit : public GameEvent {
public:
    static constexpr int WORDS = 7;

    GameEventAddUnit(int32_t tick, const int32_t drop[WORDS]);
    explicit GameEventAddUnit(int32_t tick);
    int getType() const override { return ADD_UNIT; }
    void apply(Match& match) override;
    void encode(std::vector<uint8_t>& out) const override;
    void decode(EventCursor& cursor) override;
    size_t bodySize() const override { return WORDS * 4; }
    // The launch preview 30 ticks ahead; drawn by the visuals.
    void showPreview(Match& match) const;

    int32_t drop[WORDS] = {};
};

} // namespace kv
