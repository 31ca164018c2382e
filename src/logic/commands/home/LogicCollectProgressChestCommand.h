/*
 * Declares a command that names one progress reward by its index, which encode writes after the
 * base fields and decode reads back in the same order.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 548: collects a chest of the score road as the purchased chest.
class LogicCollectProgressChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 548;

    LogicCollectProgressChestCommand();
    ~LogicCollectProgressChestCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    // Takes any value; execute returns 3 when it lies outside the reward table.
    void setIndex(int32_t value) { m_index = value; }
    int32_t getIndex() const { return m_index; }

private:
    int32_t m_index;
};
