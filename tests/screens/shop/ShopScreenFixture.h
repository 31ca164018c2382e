// The shop's pieces for its tests: a day's cycle written as the saved form,
// a product table of gem packs, starter and offer packs, and the current
// special offer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/data/csv/CsvTable.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/shop/LogicShopItems.h"
#include "online/services/BillingProvider.h"
#include "support/LogicJSONTestSupport.h"

namespace shoptest {

// One cycle item of the saved form: type (1 card, 2 gold, 3 chest, 5 gems,
// 6 epic-day gift), cost and currency (0 gold, 3 gems), then its own fields.
inline std::string item(int32_t type, int32_t slot, int32_t cost, int32_t currency, const std::string& own)
{
    return "{\"sit\": " + std::to_string(type) + ", \"si\": " + std::to_string(slot) + ", \"cost\": " +
           std::to_string(cost) + ", \"curr\": " + std::to_string(currency) + (own.empty() ? "" : ", " + own) + "}";
}

// Replaces the day's items; bought lists each item's purchased flag.
inline void setCycle(LogicGameHome* home, const std::vector<std::string>& items, const std::vector<bool>& bought = {})
{
    std::string list, flags;
    for (size_t i = 0; i < items.size(); ++i) {
        list += (i != 0 ? ", " : "") + items[i];
        flags += std::string(i != 0 ? ", " : "") + (i < bought.size() && bought[i] ? "true" : "false");
    }
    const std::string text = "{\"shop_v8\": {\"iod\": [" + list + "], \"sps\": [" + flags + "]}}";
    jsontest::Owned<> json = jsontest::parse(text);
    ASSERT_NE(json, nullptr) << text;
    ASSERT_NE(home->getShop()->getCycle(), nullptr);
    home->getShop()->getCycle()->loadFromJSON(static_cast<const LogicJSONObject*>(json.get()));
}

// The current special offer (type 2 chest, 3 starter pack, 7 pack; -1
// none) with its purchases. It empties the day's items: set them after.
inline void setOffer(LogicGameHome* home, int32_t type, int32_t id, int32_t bought = 0, int32_t card = -1)
{
    LogicShop* shop = home->getShop();
    const LogicShopItems items;
    LogicShopItemInfo* offer = type >= 0 ? LogicShopItemInfo::create(type) : nullptr;
    if (offer != nullptr) {
        offer->setId(id);
        offer->setPurchaseCount(bought);
        offer->setSpellId(card);
    }
    shop->setShopItems(items, offer);
    delete offer;
}

// Gem packs of 400, 1000, 2100, 5500, 12000 and 3000 gems, the starter
// pack and the special offer.
inline void loadProducts()
{
    const std::string csv =
        "Name,TID,Diamonds,Shop\nString,String,int,int\n"
        "gems_1,TID_GEMS_1,400,0\ngems_2,TID_GEMS_2,1000,0\ngems_3,TID_GEMS_3,2100,0\n"
        "gems_4,TID_GEMS_4,5500,0\ngems_5,TID_GEMS_5,12000,0\ngems_6,TID_GEMS_6,3000,0\n"
        "starter_pack,TID_STARTER_PACK,,1\nspecial_offer,TID_SPECIAL_OFFER,,2\n";
    kv::CsvTable* table = kv::CsvTable::parse(csv.c_str(), static_cast<int32_t>(csv.size()));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(th::billingProvider().loadSheet(table->getSheet()));
    delete table;
}

}  // namespace shoptest
