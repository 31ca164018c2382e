/*
 * Empty bodies for the battle screen's hooks, so the client logic can run with no screen attached.
 */
#include "logic/client/ClientBattleView.h"

namespace kv {

ClientBattleView::~ClientBattleView() = default;

void ClientBattleView::showBattleEmoji(int32_t, int32_t) {}
void ClientBattleView::updateLaunchPreview(int32_t, int32_t, int32_t, int32_t, const int32_t*, int32_t) {}
void ClientBattleView::removeLaunchPreview(int32_t, int32_t) {}

} // namespace kv
