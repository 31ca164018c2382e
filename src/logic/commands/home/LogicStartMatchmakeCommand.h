/*
 * Holds a mode number and a flag, stored unchecked and read when execute picks the listener call.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 525: starts a matchmaking (mode 2: a survival match).
class LogicStartMatchmakeCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 525;

    LogicStartMatchmakeCommand();
    ~LogicStartMatchmakeCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setMode(int32_t value) { m_mode = value; }
    int32_t getMode() const { return m_mode; }
    void setFlag(bool value) { m_flag = value; }
    bool getFlag() const { return m_flag; }

private:
    // -1 until set or decoded. This is the command's own field, not the mode argument of execute.
    int32_t m_mode;
    // Passed on only for modes other than 2; the survival call takes no arguments.
    bool m_flag;
};
