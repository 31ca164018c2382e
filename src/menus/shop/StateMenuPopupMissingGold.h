#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

class LogicShopCycleItem;

namespace kv {

// Missing gold (52): how much gold is short and its price in gems; the
// confirm buys exactly that gold and goes on with what the player wanted
// (the cycle item, the card upgrade, or just the gold).
class StateMenuPopupMissingGold : public MenuState {
public:
    static constexpr int32_t Id = 52;
    enum Mode : int32_t { GoldOnly = 0, CardUpgrade = 1, CycleItem = 2 };
    static constexpr int32_t InfoText = 537;
    static constexpr int32_t BuySound = 142;

    struct Request {
        int32_t missingGold = 0;
        int32_t unit = -1;
        int32_t mode = GoldOnly;
        // The cycle item by its index on its shop day.
        int32_t cycleIndex = -1;
        int32_t cycleDay = -1;
    };

    StateMenuPopupMissingGold();

    static void prepareAmount(int32_t missingGold);
    static void prepareCardUpgrade(int32_t missingGold, int32_t unit);
    static void prepareCycleItem(int32_t missingGold, const LogicShopCycleItem* item);
    static const Request& request();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;

private:
    void onConfirm(f::UINode* sender, int32_t event, void* extra);
    void confirmCycleItem(int32_t check);
    void confirmCardUpgrade(int32_t check);
};

}  // namespace kv
