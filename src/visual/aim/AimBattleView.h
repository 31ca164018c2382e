#pragma once

#include "logic/client/ClientBattleView.h"

namespace kv {

// The client logic's view of the other players' aims: each checked aim
// event becomes (or moves) that player's launch preview, so its band and
// ghost follow the aim. Emojis stay with the base (shown elsewhere).
class AimBattleView : public ClientBattleView {
public:
    void updateLaunchPreview(int32_t player, int32_t unit, int32_t level, int32_t tick, const int32_t aim[4],
                             int32_t flag) override;
    void removeLaunchPreview(int32_t player, int32_t unit) override;
};

}  // namespace kv
