#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"
#include "online/web/WebApi.h"

namespace kv {

// The chest information popup (6): offers to open one chest of the web
// shop's chest list for its price through the shop API, and hands over to
// the chest reward when the server confirms. The shop tab opens it for a
// shop chest the web shop runs an entry for; the caller sets the chest first.
class StateMenuChestInfo : public MenuState, public Online::Api::Listener {
public:
    static constexpr int32_t Id = 6;
    static constexpr float RefreshSeconds = 1.0f;

    StateMenuChestInfo();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void onApiResult(int32_t apiType, int32_t requestType, int32_t code) override;

    void setChest(int32_t chest) { m_chest = chest; }
    int32_t cost() const { return m_cost; }
    // The shared refresh clock (seconds since the last refresh).
    static float& refreshClock();

private:
    void bindNodes() override;
    void onOpenButton(f::UINode* sender, int32_t event, void* extra);
    void refreshCost();
    // The chest's kind as its icon.
    void showChest();

    f::UINode* m_open = nullptr;
    int32_t m_cost = 0;
    int32_t m_chest = 0;
};

}  // namespace kv
