#pragma once

#include "logic/shop/LogicShopItemInfo.h"

// A starter pack offer: the shop item alone, no card part.
class LogicShopItemInfoSpecialOfferStarterPack : public LogicShopItemInfo {
public:
    LogicShopItemInfoSpecialOfferStarterPack() : LogicShopItemInfo(-1) {}
    explicit LogicShopItemInfoSpecialOfferStarterPack(int32_t id) : LogicShopItemInfo(id) {}

    int32_t getType() const override { return TYPE_STARTER_PACK; }
};
