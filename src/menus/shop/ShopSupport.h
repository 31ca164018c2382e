#pragma once

// What the shop's menus read of the running game.
#include <cstdint>
#include <string>

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "screens/ScreenServices.h"

class LogicShopCycleItem;

namespace kv::shop {

constexpr int32_t FreeText = 1120;
constexpr int32_t GoldCurrency = 0;
constexpr int32_t GemsCurrency = 3;
constexpr int32_t CardInfoState = 1;

// A cycle item as the purchase reads it: card amount and unit (cards and
// epic-day gifts), gold or gem amount, or 1 and the chest type; another
// type reads amount 0 and currency -1.
struct CycleItemView {
    int32_t type = 0;
    int32_t amount = 0;
    int32_t unit = -1;
    int32_t rarity = -1;
    int32_t chest = -1;
    int32_t chestBoost = 0;
    int32_t price = 0;
    int32_t currency = -1;
};
CycleItemView readCycleItem(const LogicShopCycleItem& item);
// The home shop's cycle item at the index while the shop's day is still
// the given one (null once a new day replaced the items).
const LogicShopCycleItem* findCycleItem(int32_t index, int32_t day);
// The failure toast (text 991).
void showFailure();

inline LogicGameHome* home()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

inline std::string text(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

}  // namespace kv::shop
