#pragma once

#include "logic/commands/LogicServerCommand.h"

class LogicMinuteClock;
class String;

// 208: a clan mate donated one card to the player.
class LogicAllianceUnitReceivedCommand : public LogicServerCommand {
public:
    static constexpr int32_t MAX_NAME_BYTES = 900000;

    LogicAllianceUnitReceivedCommand();
    ~LogicAllianceUnitReceivedCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 208; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    bool getServerFlag() const override { return true; }

    // Takes ownership.
    void setDonorName(String* name);
    void setSpellDataId(int32_t dataId) { m_spellDataId = dataId; }
    // What stamps a newly received card (the system clock by default); it
    // must outlive the command.
    void setClock(const LogicMinuteClock& clock) { m_clock = &clock; }

private:
    String* m_donorName; // owned
    int32_t m_spellDataId;
    const LogicMinuteClock* m_clock;
};
