/*
 * Declares a message that owns a list of inbox records, which can be read, edited in place or
 * taken out whole.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/replay/InboxListEntry.h"

// The inbox items.
class InboxListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24445;
    static constexpr int32_t SERVICE_NODE = 1;

    InboxListMessage();
    ~InboxListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<InboxListEntry>& getEntries() const { return m_entries; }
    WireList<InboxListEntry>& getEntries() { return m_entries; }
    // The exchange puts a fresh list in the message, so its state after the take does not depend
    // on what moving from a WireList leaves behind.
    WireList<InboxListEntry> takeEntries() { return std::exchange(m_entries, WireList<InboxListEntry>()); }

private:
    void clearFields();

    WireList<InboxListEntry> m_entries;
};
