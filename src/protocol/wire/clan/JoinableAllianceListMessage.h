/*
 * Holds the clan headers and hands them out read-only, for editing in place, or moved out as a
 * whole. There is no setter, so a sender fills the list through the mutable getEntries.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/clan/AllianceHeaderEntry.h"

// Clans the player may join.
class JoinableAllianceListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24304;
    static constexpr int32_t SERVICE_NODE = 11;

    JoinableAllianceListMessage();
    ~JoinableAllianceListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<AllianceHeaderEntry>& getEntries() const { return m_entries; }
    WireList<AllianceHeaderEntry>& getEntries() { return m_entries; }
    // exchange leaves a newly built list in the member and returns the old one, so the message can
    // be filled again afterwards.
    WireList<AllianceHeaderEntry> takeEntries() { return std::exchange(m_entries, WireList<AllianceHeaderEntry>()); }

private:
    void clearFields();

    WireList<AllianceHeaderEntry> m_entries;
};
