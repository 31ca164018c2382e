/*
 * Carries a signed diamond amount and a flag telling free diamonds from bought ones. A new or
 * reset command counts as a purchase of 0, so set the flag for a free grant.
 */
#pragma once

#include "logic/commands/LogicServerCommand.h"

class String;

// 202: diamonds given (free, positive or negative) or bought.
class LogicDiamondsAddedCommand : public LogicServerCommand {
public:
    // The limit decode gives the stream when reading the text.
    static constexpr int32_t MAX_TEXT_BYTES = 1000;

    LogicDiamondsAddedCommand();
    ~LogicDiamondsAddedCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return -1; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 202; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setFree(bool free) { m_free = free; }
    void setAmount(int32_t amount) { m_amount = amount; }

private:
    bool m_free;
    int32_t m_amount;
    String* m_text; // owned; the client does not use it
};
