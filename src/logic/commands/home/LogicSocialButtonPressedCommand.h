/*
 * Carries the button number, which neither the setter nor decode checks.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 549: one of the two social buttons was pressed.
class LogicSocialButtonPressedCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 549;

    LogicSocialButtonPressedCommand();
    ~LogicSocialButtonPressedCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setButton(int32_t value) { m_button = value; }
    int32_t getButton() const { return m_button; }

private:
    // -1 until set or decoded; 0 and 1 pick the home's two handlers. It is written after the base
    // fields.
    int32_t m_button;
};
