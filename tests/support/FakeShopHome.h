#pragma once

// A home for the shop's tests, fuzz targets and benchmarks: an avatar, a deck, a collection, a request
// history and a game shop, with the epic request count it is given.

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "foundation/util/WrapInt.h"
#include "logic/shop/LogicGameShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopHome.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/shop/LogicShopItems.h"

#include <cstdint>
#include <memory>
#include <vector>

class FakeShopHome : public LogicShopHome {
public:
    FakeShopHome() : m_avatar(LogicClientAvatar::createNewAvatar()) {}

    LogicClientAvatar* getAvatar() override { return m_avatar.get(); }
    LogicShop* getShop() const override { return m_shop.get(); }
    LogicSpellDeck* getSpellDeck() const override { return m_deck.get(); }
    LogicSpellCollection* getSpellCollection() const override { return m_collection.get(); }
    int32_t getRequestHistoryCount() const override { return static_cast<int32_t>(requests.size()); }
    int32_t getRequestHistoryItem(int32_t index) const override
    {
        return index >= 0 && index < getRequestHistoryCount() ? requests[static_cast<size_t>(index)] : 0;
    }
    void setEpicRequestCount(int32_t count) override { epicRequestCount = count; }

    LogicClientAvatar& avatar() { return *m_avatar; }
    LogicGameShop& shop() { return *m_shop; }
    void dropAvatar() { m_avatar.reset(); }
    void dropShop() { m_shop.reset(); }

    // Puts a card of the unit in a deck slot (count spare cards, level).
    void putInDeck(int32_t slot, int32_t unit, int32_t count = 0, int32_t level = 0)
    {
        m_deck->putSpell(slot, makeSpell(unit, count, level));
    }
    void addToCollection(int32_t unit, int32_t count = 0, int32_t level = 0)
    {
        m_collection->addSpell(makeSpell(unit, count, level));
    }

    std::vector<int32_t> requests;
    int32_t epicRequestCount = -1;

private:
    static LogicSpell* makeSpell(int32_t unit, int32_t count, int32_t level)
    {
        auto* spell = new LogicSpell();
        spell->setDataId(unit);
        spell->setLevel(level);
        spell->setCount(count);
        return spell;
    }

    std::unique_ptr<LogicClientAvatar> m_avatar;
    std::unique_ptr<LogicGameShop> m_shop = std::make_unique<LogicGameShop>();
    std::unique_ptr<LogicSpellDeck> m_deck = std::make_unique<LogicSpellDeck>();
    std::unique_ptr<LogicSpellCollection> m_collection = std::make_unique<LogicSpellCollection>();
};

namespace shoptest {

// A player part-way through the arenas: a deck, a few collection cards and
// clan requests, so every path of the card picks and offers is taken.
inline void setUpSampleHome(FakeShopHome& home)
{
    home.avatar().setExpLevel(9);
    home.avatar().setArena(3);
    home.avatar().setScore(1000);
    home.avatar().setCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SCORE, 1000);
    const int32_t deck[8] = {0, 1, 2, 3, 4, 5, 16, 17};
    for (int32_t slot = 0; slot < 8; ++slot) {
        home.putInDeck(slot, deck[slot], slot, 1);
    }
    home.addToCollection(18, 30, 1);
    home.addToCollection(19, 2, 0);
    home.addToCollection(21, 0, 0);
    home.requests = {19, 19, 2};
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
