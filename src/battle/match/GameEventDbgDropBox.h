#pragma once

#include "battle/match/GameEvent.h"
#include "battle/match/SlingLaunch.h"

namespace kv {

// A drop the client performs without a server (the built-in opponent's
// cards, and the player's against it); queued, never recorded.
class GameEventDbgDropBox : public GameEvent {
public:
    GameEventDbgDropBox(int32_t player, int32_t unitType, int32_t level, int32_t anchorX, int32_t anchorY,
                        int32_t dragX, int32_t dragY, int32_t tick);
    int getType() const override { return DBG_DROP_BOX; }
    void apply(Match& match) override;
    void encode(std::vector<uint8_t>& out) const override;
    void decode(EventCursor& cursor) override;
    size_t bodySize() const override { return 24; }

    int32_t player;
    int32_t unitType;
    int32_t level;
    AimWindow window;
};

} // namespace kv
