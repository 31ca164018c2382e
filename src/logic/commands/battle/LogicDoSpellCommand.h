#pragma once

#include "logic/commands/LogicCommand.h"

// 1: a card slung onto the battlefield. Executing hands it to the battle's
// simulation for the player whose account issued it.
class LogicDoSpellCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 1;
    static constexpr int32_t VALUE_COUNT = 6;

    LogicDoSpellCommand();
    ~LogicDoSpellCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override;
    // 2 without a spell; on the battle 0, or 100 when the executor is no
    // player of it. Other levels: 0.
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    LogicJSONObject* saveToJSON() const override;
    void loadFromJSON(const LogicJSONObject* object) override;

    // The level is -1 from the client: the match then takes the deck's.
    void setSpell(int32_t spellId, int32_t level, int32_t px, int32_t py, int32_t ex, int32_t ey);
    // Spell id, level, px, py, ex, ey.
    const int32_t* getValues() const { return m_values; }

private:
    int32_t m_values[VALUE_COUNT];
};
