#pragma once

#include <cstdint>

#include "online/services/AvatarListener.h"

namespace kv {

class AppServerDispatcher;

// The arena show the hub plays when the player's arena rose: from the
// previous arena (-1: none yet) to the new one. Set by the own avatar's
// listener; the hub takes it with the arena refresh bit.
struct HubArenaChange {
    int32_t previous = -1;
    int32_t next = 0;
};
HubArenaChange& hubArenaChange();

// The own avatar listener's effects in the game: toasts to the client's
// toast seam, sounds through the flow services, the hub's popup word, the
// arena show's values and a battle's reward record to the dispatcher's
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
