#pragma once

#include <cstdint>

#include "online/services/AvatarListener.h"

namespace kv {

class AppServerDispatcher;

// The own avatar listener's effects in the game: toasts to the client's
// toast seam, sounds through the flow services, the hub's popup word, the
// hub's arena show and a battle's reward record to the dispatcher's
// results seam. The resource bar, fly-ins, reward popups and the social
// screens are not built yet: those effects stay the null ones.
class AppAvatarEffects : public th::AvatarEffects {
public:
    explicit AppAvatarEffects(const AppServerDispatcher& dispatcher) : m_dispatcher(dispatcher) {}

    void raiseHubBits(int32_t bits) override;
    void showToast(int32_t style, int32_t textIndex, uint32_t colour) override;
    void playSound(int32_t sound) override;
    void addToCommodityCounter(int32_t amount) override;
    void battleRewardsAdded(const LogicCommand* rewards, const LogicChest* chest) override;
    void arenaRaised(int32_t oldArena, int32_t newArena) override;

private:
    const AppServerDispatcher& m_dispatcher;
};

}  // namespace kv
