/*
 * Declares a command that owns an optional clan chest record along with a flag, both of which
 * travel in the stream.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// A forward declaration is enough for the pointer here; the source file includes the full type,
// which deleting and cloning need.
class LogicClanChest;

// 554: stores the clan chest state the player has seen.
class LogicUpdateLastSeenClanCrownChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 554;

    LogicUpdateLastSeenClanCrownChestCommand();
    ~LogicUpdateLastSeenClanCrownChestCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // Takes ownership (null: none).
    void setClanChest(LogicClanChest* record);

    void setClearClaimed(bool value) { m_clearClaimed = value; }
    bool getClearClaimed() const { return m_clearClaimed; }

private:
    // Owned, and null when no record is carried; change it through setClanChest so that the
    // previous record is freed.
    LogicClanChest* m_clanChest;
    bool m_clearClaimed;
};
