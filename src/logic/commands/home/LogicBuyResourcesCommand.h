#pragma once

#include "logic/commands/LogicCommand.h"

// 507: buys gold with diamonds, alone or to cover the gold another command
// lacks; that command then runs in the same step, whatever it answers (the
// bought gold stays).
class LogicBuyResourcesCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 507;

    LogicBuyResourcesCommand();
    ~LogicBuyResourcesCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getDiamondCost(LogicRealtimeListener* level) const override;
    // The gold the command would buy: what the carried command (or the given
    // amount) lacks, at least what one diamond buys.
    int32_t getGoldToBuy(LogicRealtimeListener* level) const;
    // Takes ownership (null: none).
    void setCommand(LogicCommand* command);
    const LogicCommand* getCommand() const { return m_command; }
    void setGold(int32_t gold) { m_gold = gold; }

private:
    LogicCommand* m_command;
    int32_t m_gold;
};
