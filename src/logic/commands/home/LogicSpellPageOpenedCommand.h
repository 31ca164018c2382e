#pragma once

#include "logic/commands/LogicCommand.h"
#include "foundation/util/LogicIntArray.h"

// 513: clears the new-card marks of the cards whose page the player opened
// (every owned card for an empty list).
class LogicSpellPageOpenedCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 513;

    LogicSpellPageOpenedCommand();
    ~LogicSpellPageOpenedCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    void addSpell(int32_t dataId) { m_spells.add(dataId); }
    const LogicIntArray& getSpells() const { return m_spells; }

private:
    LogicIntArray m_spells;
};
