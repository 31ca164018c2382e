#pragma once

#include <cstdint>

namespace kv {

// What the client logic shows on the battle screen for the other players'
// battle events: their emojis and the launch previews of the cards they
// aim. This base is the null view: nothing is shown.
class ClientBattleView {
public:
    ClientBattleView() = default;
    virtual ~ClientBattleView();
    ClientBattleView(const ClientBattleView&) = delete;
    ClientBattleView& operator=(const ClientBattleView&) = delete;

    virtual void showBattleEmoji(int32_t player, int32_t emoji);
    // The preview of a player's card for a drop at tick; aim holds the
    // launch window's four values.
    virtual void updateLaunchPreview(int32_t player, int32_t unit, int32_t level, int32_t tick, const int32_t aim[4],
                                     int32_t flag);
    virtual void removeLaunchPreview(int32_t player, int32_t unit);
};

} // namespace kv
