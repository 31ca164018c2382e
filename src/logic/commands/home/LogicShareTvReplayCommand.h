/*
 * Combines an owned replay id and optional message with two plain numbers, which the setters store
 * unchecked and execute tests later.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

class LogicLong;
class String;

// 530: shares a TV replay with the clan.
class LogicShareTvReplayCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 530;
    // Limit passed to readString when decode reads the message; setMessage doesn't check it.
    static constexpr int32_t MAX_TEXT_LENGTH = 900000;

    LogicShareTvReplayCommand();
    ~LogicShareTvReplayCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // Takes ownership (null: none).
    void setMessage(String* value);
    const String* getMessage() const { return m_message; }
    // Takes ownership (null: none).
    void setReplayId(LogicLong* value);
    const LogicLong* getReplayId() const { return m_replayId; }

    void setSecondValue(int32_t value) { m_secondValue = value; }
    int32_t getSecondValue() const { return m_secondValue; }
    void setFirstValue(int32_t value) { m_firstValue = value; }
    int32_t getFirstValue() const { return m_firstValue; }

private:
    // Starts at -1, which execute refuses with 7, so it must be set or decoded first.
    int32_t m_secondValue;
    LogicLong* m_replayId;
    // Starts at 0, which is already valid; execute refuses negative values with 5.
    int32_t m_firstValue;
    // Optional: null is sent as a false flag with no string after it.
    String* m_message;
};
