#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicClientAvatar;
class LogicJSONObject;
class LogicShopHome;

// One item on sale in the daily shop: a stack of cards, gold, diamonds, a
// free chest, a special chest or the free card of an epic day. The base holds
// the price, the slot and the day; each kind adds its content.
class LogicShopCycleItem {
public:
    static constexpr int32_t TYPE_SPELL = 1;
    static constexpr int32_t TYPE_GOLD = 2;
    static constexpr int32_t TYPE_CHEST = 3;
    static constexpr int32_t TYPE_SPECIAL_CHEST = 4;
    static constexpr int32_t TYPE_GEMS = 5;
    static constexpr int32_t TYPE_EPIC_DAY_GIFT = 6;
    // Bytes a copy goes through.
    static constexpr int32_t CLONE_STREAM_BYTES = 64;

    LogicShopCycleItem();
    virtual ~LogicShopCycleItem();
    LogicShopCycleItem(const LogicShopCycleItem&) = delete;
    LogicShopCycleItem& operator=(const LogicShopCycleItem&) = delete;

    // Every field back to its constructor value.
    virtual void destruct();
    virtual void encode(ChecksumEncoder& encoder) const;
    // False on a read error or a field it refuses; the item may then hold
    // part of the data, so callers drop it.
    virtual bool decode(ByteStream& stream);
    // Missing keys read 0 (false); an invalid unit id reads as none.
    virtual void loadFromJSON(const LogicJSONObject* object);
    virtual void saveToJSON(LogicJSONObject* object) const;
    virtual int32_t getShopItemType() const;
    // Fills in the content and price for the player; the shop's generation
    // passes the slot kind 0..4.
    virtual void generateContent(LogicShopHome* home, LogicClientAvatar* avatar, int32_t slotKind) = 0;
    virtual bool hasContent() const = 0;
    virtual String getDebugString() const = 0;
    // The fixed number a purchase must repeat.
    virtual int32_t getKindCode() const = 0;

    // New item of the kind 1..6 with constructor defaults; null (reported)
    // for any other kind.
    static LogicShopCycleItem* createByType(int32_t type);
    // New item of the same kind with the encoded fields; the purchase amounts
    // are not carried. Null when the copy could not be read back.
    LogicShopCycleItem* clone() const;

    void setCost(int32_t cost, int32_t currency);
    void setPurchaseAmounts(int32_t paidDiamonds, int32_t freeDiamonds, int32_t paidGold, int32_t freeGold);
    int32_t getCost() const { return m_cost; }
    int32_t getCurrency() const { return m_currency; }
    int32_t getGoldCost() const;
    int32_t getDiamondCost() const;
    int32_t getExtraInt() const { return m_extraInt; }
    void setExtraInt(int32_t value) { m_extraInt = value; }
    int32_t getDay() const { return m_day; }
    void setDay(int32_t day) { m_day = day; }
    int32_t getSlotIndex() const { return m_slotIndex; }
    void setSlotIndex(int32_t index) { m_slotIndex = index; }
    int32_t getPaidDiamonds() const { return m_paidDiamonds; }
    int32_t getFreeDiamonds() const { return m_freeDiamonds; }
    int32_t getPaidGold() const { return m_paidGold; }
    int32_t getFreeGold() const { return m_freeGold; }

    // Unit ids a card item may hold: -1 (none) or an index of the unit table.
    static bool isValidSpellId(int32_t unit);

protected:
    // The debug text of the card kinds.
    String getCardDebugString(int32_t spell, int32_t amount) const;
    // A unit id read from saved data; an invalid one becomes -1 (reported).
    static int32_t checkedSpellId(int32_t unit);

private:
    void init();

    int32_t m_extraInt;
    int32_t m_day;
    int32_t m_slotIndex;
    int32_t m_cost;
    int32_t m_currency;
    int32_t m_paidDiamonds;
    int32_t m_freeDiamonds;
    int32_t m_paidGold;
    int32_t m_freeGold;
};
