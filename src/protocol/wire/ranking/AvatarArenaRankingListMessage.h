/*
 * Holds the arena rows and offers them for reading, for editing in place or for moving out as a
 * whole.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"

// An arena leaderboard.
class AvatarArenaRankingListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24407;
    static constexpr int32_t SERVICE_NODE = 13;

    AvatarArenaRankingListMessage();
    ~AvatarArenaRankingListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<AvatarRankingEntry>& getEntries() const { return m_entries; }
    WireList<AvatarRankingEntry>& getEntries() { return m_entries; }
    // The message is left with a newly constructed list, so it can be filled again after the
    // caller takes the rows. The getters above return references that stay tied to the message.
    WireList<AvatarRankingEntry> takeEntries() { return std::exchange(m_entries, WireList<AvatarRankingEntry>()); }

private:
    void clearFields();

    WireList<AvatarRankingEntry> m_entries;
};
