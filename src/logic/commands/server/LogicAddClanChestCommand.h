#pragma once

#include "logic/commands/LogicServerCommand.h"

// 276: the clan earned a crown chest for the player.
class LogicAddClanChestCommand : public LogicServerCommand {
public:
    LogicAddClanChestCommand();
    ~LogicAddClanChestCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 276; }
    // The server tail comes first here, then the chest's fields.
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    bool getServerFlag() const override { return true; }

    void setChest(int32_t level, int32_t variant)
    {
        m_chestLevel = level;
        m_variant = variant;
    }

private:
    int32_t m_chestLevel;
    int32_t m_unused[2]; // carried, not used by the client
    int32_t m_variant;
};
