/*
 * Holds what the buyer picked: chest, arena, shop item and whether it is the special offer. The
 * price is not among the fields, as execute looks it up itself.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 516: buys a chest of the shop, or the chest of the day's special offer,
// with diamonds.
class LogicBuyChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 516;

    LogicBuyChestCommand();
    ~LogicBuyChestCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setChestId(int32_t value) { m_chestId = value; }
    int32_t getChestId() const { return m_chestId; }
    void setArena(int32_t value) { m_arena = value; }
    int32_t getArena() const { return m_arena; }
    void setSpecialOffer(bool value) { m_specialOffer = value; }
    bool getSpecialOffer() const { return m_specialOffer; }
    void setShopItemId(int32_t value) { m_shopItemId = value; }
    int32_t getShopItemId() const { return m_shopItemId; }

private:
    int32_t m_chestId;
    int32_t m_arena;
    // Chooses between the two purchase paths in execute and the numbers reported to the listeners.
    bool m_specialOffer;
    // Needed for a plain chest too: it selects the boost, and a negative value is refused.
    int32_t m_shopItemId;
};
