#pragma once

#include <cstdint>

class LogicClientAvatar;
class LogicShop;
class LogicSpell;
class LogicSpellCollection;
class LogicSpellDeck;

// What the shop reads and changes of its home. The home implements it; the
// names and signatures are the home's own, so one override serves both.
class LogicShopHome {
public:
    virtual ~LogicShopHome() = default;

    // Null while the home has no avatar.
    virtual LogicClientAvatar* getAvatar() = 0;
    // Null when the home holds no shop.
    virtual LogicShop* getShop() const = 0;
    // Null when absent; the shop treats that as holding no cards.
    virtual LogicSpellDeck* getSpellDeck() const = 0;
    virtual LogicSpellCollection* getSpellCollection() const = 0;
    // Units the player asked the clan for, oldest first.
    virtual int32_t getRequestHistoryCount() const = 0;
    virtual int32_t getRequestHistoryItem(int32_t index) const = 0;
    // Epic card requests left for the shop day.
    virtual void setEpicRequestCount(int32_t count) = 0;

    // The deck's card of the unit, else the collection's; null when neither
    // holds it.
    LogicSpell* findOwnedSpell(int32_t unit) const;
    bool ownsSpell(int32_t unit) const { return findOwnedSpell(unit) != nullptr; }
    bool hasSpellInDeck(int32_t unit) const;
};
