/*
 * Declares a command that carries one chest id: setChestId stores it, getChestId reads it back,
 * and the encode and decode overrides let the command be written to and read from a stream.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 503: collects an unlocked slot chest (reports it to the home listener).
class LogicCollectBattleChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 503;

    LogicCollectBattleChestCommand();
    ~LogicCollectBattleChestCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setChestId(int32_t value) { m_chestId = value; }
    int32_t getChestId() const { return m_chestId; }

private:
    // Has no default here, so its starting value is up to the constructor.
    int32_t m_chestId;
};
