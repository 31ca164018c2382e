#pragma once

// Shop helpers shared by the shop's tests, digests and benchmarks: its two
// saved forms as plain values, and the next shop day as the debug action
// steps it.

#include "support/FakeShopHome.h"
#include "support/LogicJSONTestSupport.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/util/WrapInt.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/shop/LogicShopItems.h"
#include "protocol/codec/ByteStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shoptest {

inline std::string jsonOf(const LogicShop& shop)
{
    jsontest::Owned<LogicJSONObject> object(new LogicJSONObject());
    shop.saveToJSON(object.get());
    return jsontest::write(object.get());
}

// Loads the text into the shop; false when the loader did not read it whole
// (or the text is no JSON object).
inline bool loadJSON(LogicShop& shop, const std::string& text)
{
    jsontest::Owned<> node = jsontest::parse(text);
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        return false;
    }
    return shop.loadFromJSON(static_cast<const LogicJSONObject*>(node.get()));
}

inline std::vector<uint8_t> bytesOf(const LogicShop& shop)
{
    ByteStream stream(64);
    shop.encode(stream);
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getLength());
}

inline bool decode(LogicShop& shop, const std::vector<uint8_t>& bytes)
{
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    return shop.decode(stream);
}

// The next shop day from the shop's seed times 7: the day is generated,
// then applied again through the server's pair of calls with copies.
inline void nextShopDay(FakeShopHome& home)
{
    LogicShop& shop = home.shop();
    const int32_t seed = WrapInt::mul(shop.getShopSeed(), 7);
    int32_t weekday = shop.getShopDay() < -1 ? 1 : shop.getShopDay() + 1;
    weekday = weekday > 7 ? 1 : weekday;
    int32_t dayOfYear = shop.getDayOfYear() < -1 ? 1 : shop.getDayOfYear() + 1;
    dayOfYear = dayOfYear > 366 ? 1 : dayOfYear;
    if (seed != shop.getShopSeed()) {
        home.avatar().setDailyWinRewardCount(0);
    }
    shop.generateShop(&home, seed, weekday);
    LogicShopItems copies;
    for (int32_t i = 0; i < shop.getCycleItems().size(); ++i) {
        copies.add(shop.getCycleItems().get(i)->clone());
    }
    std::unique_ptr<LogicShopItemInfo> offer(LogicShopItemInfo::clone(shop.getSpecialOffer()));
    shop.setShopDay(&home, shop.getRemainingSeconds(), weekday, dayOfYear);
    shop.setShopItems(copies, offer.get());
    copies.deleteAll();
}

} // namespace shoptest
