/*
 * Declares a shop item whose whole content is one diamond amount, where 0 means not generated yet
 * and a positive value means ready.
 */
#pragma once

#include "logic/shop/LogicShopCycleItem.h"

// Free diamonds of the player's arena.
class LogicShopCycleItem_Gems : public LogicShopCycleItem {
public:
    static constexpr int32_t KIND_CODE = 104000;

    LogicShopCycleItem_Gems();

    void destruct() override;
    void encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
    void loadFromJSON(const LogicJSONObject* object) override;
    void saveToJSON(LogicJSONObject* object) const override;
    int32_t getShopItemType() const override { return TYPE_GEMS; }
    // Only while no amount is set.
    void generateContent(LogicShopHome* home, LogicClientAvatar* avatar, int32_t slotKind) override;
    bool hasContent() const override { return m_amount > 0; }
    String getDebugString() const override;
    int32_t getKindCode() const override { return KIND_CODE; }

    int32_t getAmount() const { return m_amount; }
    // Setting a positive amount by hand also stops generateContent() from running, so the price
    // then has to be set separately with setCost().
    void setAmount(int32_t amount) { m_amount = amount; }

private:
    int32_t m_amount;
};
