/*
 * Declares a command that holds the requested card ids in an integer array, filled by addSpell or
 * decode and written by encode after the base part.
 */
#pragma once

#include "logic/commands/LogicCommand.h"
#include "foundation/util/LogicIntArray.h"

// 512: asks the clan for cards of one kind; then the request timer runs six
// hours.
class LogicRequestSpellsCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 512;

    LogicRequestSpellsCommand();
    ~LogicRequestSpellsCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // Appends without a limit; execute expects one id and returns 7 when there are more.
    void addSpell(int32_t dataId) { m_spells.add(dataId); }
    const LogicIntArray& getSpells() const { return m_spells; }

private:
    LogicIntArray m_spells;
};
