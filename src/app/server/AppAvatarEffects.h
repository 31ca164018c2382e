#pragma once

#include <cstdint>

#include "screens/bars/ResourceFlyIn.h"

namespace kv {

class AppServerDispatcher;

// The own avatar listener's effects in the game: toasts to the client's
// toast seam, sounds through the flow services, the hub's popup word, the
// hub's arena show and a battle's reward record to the dispatcher's
// results seam; gains fly to the resource bar, whose shown values are this
// object's (the dispatcher installs it as the process's fly-in). Reward
// popups and the social screens are not built yet: those effects stay null.
class AppAvatarEffects : public ResourceFlyIn {
public:
    explicit AppAvatarEffects(const AppServerDispatcher& dispatcher);
    ~AppAvatarEffects() override;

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
