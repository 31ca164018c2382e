/*
 * Forwards both launch preview calls unchanged to the free functions of the same names.
 */
#include "visual/aim/AimBattleView.h"

#include "visual/aim/LaunchPreviews.h"

namespace kv {

void AimBattleView::updateLaunchPreview(int32_t player, int32_t unit, int32_t level, int32_t tick,
                                        const int32_t aim[4], int32_t flag)
{
    // Without kv:: the name would find this member and call itself endlessly.
    kv::updateLaunchPreview(player, unit, level, tick, aim, flag);
}

void AimBattleView::removeLaunchPreview(int32_t player, int32_t unit) { kv::removeLaunchPreview(player, unit); }

}  // namespace kv
