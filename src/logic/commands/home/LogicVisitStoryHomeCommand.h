/*
 * Declares the command that carries a story id and a second value.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 553: the player read a story scroll.
class LogicVisitStoryHomeCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 553;

    LogicVisitStoryHomeCommand();
    ~LogicVisitStoryHomeCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setStoryId(int32_t value) { m_storyId = value; }
    int32_t getStoryId() const { return m_storyId; }
    void setSecondValue(int32_t value) { m_secondValue = value; }
    int32_t getSecondValue() const { return m_secondValue; }

private:
    // A value of -1 means no story is set; zero is a usable id, as execute turns away only
    // negatives.
    int32_t m_storyId;
    int32_t m_secondValue;
};
