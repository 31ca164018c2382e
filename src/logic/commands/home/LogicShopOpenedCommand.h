/*
 * Needs no fields, because execute takes the shop day from the home's own shop.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 520: marks the shop day and its offers as seen.
class LogicShopOpenedCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 520;

    LogicShopOpenedCommand();
    ~LogicShopOpenedCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    // Returns 1 without a home and otherwise 0, whether or not anything was marked.
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
};
