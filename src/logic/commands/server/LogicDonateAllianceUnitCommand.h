#pragma once

#include "logic/commands/LogicServerCommand.h"

// 203: the server confirms the player's donation of one card to a clan
// mate's request.
class LogicDonateAllianceUnitCommand : public LogicServerCommand {
public:
    LogicDonateAllianceUnitCommand();
    ~LogicDonateAllianceUnitCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 203; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setSpellDataId(int32_t dataId) { m_spellDataId = dataId; }
    // Takes ownership.
    void setRequestId(LogicLong* id);

private:
    int32_t m_spellDataId;
    LogicLong* m_requestId; // owned
};
