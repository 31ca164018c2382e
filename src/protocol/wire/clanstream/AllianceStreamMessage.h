#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/clanstream/StreamEntry.h"

// The whole clan stream: each entry as its type VInt and its fields. An
// entry type without a class ends the list; the entries before it are kept.
class AllianceStreamMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24311;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceStreamMessage();
    ~AllianceStreamMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<StreamEntry>& getEntries() const { return m_entries; }
    WireList<StreamEntry>& getEntries() { return m_entries; }
    WireList<StreamEntry> takeEntries() { return std::exchange(m_entries, WireList<StreamEntry>()); }

private:
    WireList<StreamEntry> m_entries;
};
