#pragma once

#include "logic/commands/LogicCommand.h"

// 2: a battle event the player triggers, fed into the battle's simulation.
class LogicDoEventCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 2;

    LogicDoEventCommand();
    ~LogicDoEventCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override;
    // Applying: 3 without a level, 100 when the executor is no player of the
    // battle, else 0. Checking: 0.
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    LogicJSONObject* saveToJSON() const override;
    void loadFromJSON(const LogicJSONObject* object) override;

    void setEventType(int32_t type) { m_eventType = type; }
    int32_t getEventType() const { return m_eventType; }

private:
    int32_t m_eventType;
};
