#pragma once

#include "logic/commands/LogicServerCommand.h"

class String;

// 221: a pack bought in the platform store (a starter pack or a special
// offer pack) is delivered: its chest, gold and diamonds. A pack the player
// already holds (bought before, below its trophy limit, or the day's offer
// sold out) still gives its diamonds.
class LogicShopItemPurchaseCommand : public LogicServerCommand {
public:
    static constexpr int32_t TYPE = 221;
    static constexpr int32_t MAX_TEXT_LENGTH = 1000;

    LogicShopItemPurchaseCommand();
    ~LogicShopItemPurchaseCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 100; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setShopItemId(int32_t id) { m_shopItemId = id; }
    int32_t getShopItemId() const { return m_shopItemId; }
    // Takes ownership (null: none).
    void setText(String* text);
    void setGiveDiamonds(bool give) { m_giveDiamonds = give; }

private:
    int32_t m_shopItemId;
    String* m_text;
    bool m_giveDiamonds;
};
