/*
 * Declares a message that owns its leaderboard rows in a WireList, filled through the mutable
 * getEntries() before encode() or by decode().
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/ranking/AllianceRankingEntry.h"

// The worldwide clan leaderboard.
class AllianceRankingListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24401;
    static constexpr int32_t SERVICE_NODE = 13;

    AllianceRankingListMessage();
    ~AllianceRankingListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Both overloads return the message's own list, whose rows are dropped by the next decode() or
    // by destruct().
    const WireList<AllianceRankingEntry>& getEntries() const { return m_entries; }
    WireList<AllianceRankingEntry>& getEntries() { return m_entries; }
    // Moves the rows out to the caller and leaves a default-constructed list behind, so the
    // message can be destructed without affecting them.
    WireList<AllianceRankingEntry> takeEntries() { return std::exchange(m_entries, WireList<AllianceRankingEntry>()); }

private:
    void clearFields();

    WireList<AllianceRankingEntry> m_entries;
};
