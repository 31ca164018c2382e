/*
 * Carries two numbers through the setters or the stream, with no range check on either.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 537: starts a survival run.
class LogicStartSurvivalCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 537;

    LogicStartSurvivalCommand();
    ~LogicStartSurvivalCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setSurvivalId(int32_t value) { m_survivalId = value; }
    int32_t getSurvivalId() const { return m_survivalId; }
    void setSecondValue(int32_t value) { m_secondValue = value; }
    int32_t getSecondValue() const { return m_secondValue; }

private:
    // -1 until set or decoded; execute passes it to the listener as it is, even when it is still
    // -1.
    int32_t m_survivalId;
    // 0 by default; written and read straight after the survival id.
    int32_t m_secondValue;
};
