/*
 * Pairs a required replay id with an optional message, both owned by the command and readable
 * through const getters.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

class LogicLong;
class String;

// 515: shares a battle replay with the clan.
class LogicShareReplayCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 515;
    // Limit passed to readString when decode reads the message; setMessage doesn't check it.
    static constexpr int32_t MAX_TEXT_LENGTH = 900000;

    LogicShareReplayCommand();
    ~LogicShareReplayCommand() override;

    void destruct() override;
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

private:
    // Null until set or decoded; execute returns 3 while it is null.
    LogicLong* m_replayId;
    // Null means no message, which execute accepts.
    String* m_message;
};
