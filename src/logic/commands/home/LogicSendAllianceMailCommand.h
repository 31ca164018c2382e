/*
 * Holds two owned texts and hands them out as const pointers, so callers can read them but give up
 * ownership only through the setters.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

class String;

// 521: sends a mail to the clan, one every three hours.
class LogicSendAllianceMailCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 521;
    // Limit passed to readString for each text in decode; the setters don't apply it.
    static constexpr int32_t MAX_TEXT_LENGTH = 900000;

    LogicSendAllianceMailCommand();
    ~LogicSendAllianceMailCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // Takes ownership (null: none).
    void setMailText(String* value);
    const String* getMailText() const { return m_mailText; }
    // Takes ownership (null: none).
    void setSecondText(String* value);
    const String* getSecondText() const { return m_secondText; }

private:
    // Null by default; execute then returns 3, or 4 if only the second text is null.
    String* m_mailText;
    String* m_secondText;
};
