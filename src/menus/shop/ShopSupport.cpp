/*
 * Reads the home shop's cycle items for the shop menus and shows their shared failure toast.
 * findCycleItem turns a remembered slot index and shop day back into a live item, and
 * readCycleItem flattens that item into a plain CycleItemView, so callers need not know the item
 * subclasses.
 */
#include "menus/shop/ShopSupport.h"

#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopItems.h"

namespace kv::shop {

namespace {
constexpr int32_t kFailureText = 991;
}

// The type value picks the subclass for an unchecked static_cast, so each case must name the class
// that reports that type. Fields a case leaves alone keep their defaults: a gold item of 1000
// gives amount 1000 with unit, rarity and chest at -1.
CycleItemView readCycleItem(const LogicShopCycleItem& item)
{
    CycleItemView view;
    view.type = item.getShopItemType();
    view.price = item.getCost();
    view.currency = item.getCurrency();
    switch (view.type) {
        case LogicShopCycleItem::TYPE_SPELL: {
            const auto& card = static_cast<const LogicShopCycleItem_Spell&>(item);
            view.amount = card.getAmount();
            view.unit = card.getSpell();
            view.rarity = card.getRarity();
            break;
        }
        case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT: {
            const auto& card = static_cast<const LogicShopCycleItem_EpicDayGift&>(item);
            view.amount = card.getAmount();
            view.unit = card.getSpell();
            view.rarity = card.getRarity();
            break;
        }
        case LogicShopCycleItem::TYPE_GOLD:
            view.amount = static_cast<const LogicShopCycleItem_Gold&>(item).getAmount();
            break;
        case LogicShopCycleItem::TYPE_GEMS:
            view.amount = static_cast<const LogicShopCycleItem_Gems&>(item).getAmount();
            break;
        case LogicShopCycleItem::TYPE_CHEST:
            view.amount = 1;
            view.chest = static_cast<const LogicShopCycleItem_Chest&>(item).getChest();
            view.chestBoost = static_cast<const LogicShopCycleItem_Chest&>(item).getChestBoost();
            break;
        default:
            // The currency was already copied above for every type, so it has to be put back to -1
            // here; price and type stay as read.
            view.currency = -1;
            break;
    }
    return view;
}

const LogicShopCycleItem* findCycleItem(int32_t index, int32_t day)
{
    LogicGameHome* game = home();
    const LogicShop* shop = game != nullptr ? game->getShop() : nullptr;
    // A negative index is how a request says it has no item, so it never matches.
    if (shop == nullptr || index < 0 || shop->getShopDay() != day) {
        return nullptr;
    }
    const LogicShopItems& items = shop->getCycleItems();
    for (int32_t i = 0; i < items.size(); ++i) {
        const LogicShopCycleItem* item = items.get(i);
        // Matches the item's own slot, not its place in the list: slot 3 is found even at position
        // 1.
        if (item != nullptr && item->getSlotIndex() == index) {
            return item;
        }
    }
    return nullptr;
}

void showFailure()
{
    ToastRequest toast;
    toast.style = 1;
    toast.text = text(kFailureText);
    screenServices().showToast(toast);
}

}  // namespace kv::shop
