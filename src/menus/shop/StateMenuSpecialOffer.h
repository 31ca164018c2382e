#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"
#include "screens/shop/ShopItemView.h"

namespace kv {

// The special offer (62): the shop's current offer as a large card over
// the hub, laid out, timed and bought by the shop's item view.
class StateMenuSpecialOffer : public MenuState {
public:
    static constexpr int32_t Id = 62;

    StateMenuSpecialOffer();
    ~StateMenuSpecialOffer() override;

    // Fills the registered popup's view with the current offer; false (the
    // view reset) when none can be shown.
    static bool prepare();
    // The prepared offer is a starter pack not bought yet.
    static bool isStarterPackOffer();

    void unload() override;
    void update(float dt) override;
    void onBack() override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    ShopItemView& view() { return m_view; }

    void onBuy(f::UINode* sender, int32_t event, void* extra);
    void onInfo(f::UINode* sender, int32_t event, void* extra);

protected:
    void bindNodes() override;
    // Opened without a prepared offer (a direct push): the current one, or
    // one line and the popup closes.
    void onOpen(bool resumed) override;

private:
    void hide();

    ShopItemView m_view;
    // Filled by prepare for the next opening; an opening without it prepares.
    bool m_prepared = false;
};

}  // namespace kv
