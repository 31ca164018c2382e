/*
 * Carries one deck index from the caller or the stream to execute, which checks it, since the
 * setter takes any value.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 501: chooses one of the five saved decks.
class LogicSelectDeckCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 501;

    LogicSelectDeckCommand();
    ~LogicSelectDeckCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setDeckIndex(int32_t value) { m_deckIndex = value; }
    int32_t getDeckIndex() const { return m_deckIndex; }

private:
    // -1 until set or decoded; valid from 0 to SAVED_DECK_COUNT - 1.
    int32_t m_deckIndex;
};
