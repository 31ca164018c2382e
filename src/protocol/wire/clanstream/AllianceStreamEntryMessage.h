#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/clanstream/StreamEntry.h"

// One new or changed clan stream entry: its type VInt and its fields; no
// entry after a type without a class.
class AllianceStreamEntryMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24312;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceStreamEntryMessage();
    ~AllianceStreamEntryMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const StreamEntry* getEntry() const { return m_entry.get(); }
    void setEntry(std::unique_ptr<StreamEntry> entry) { m_entry = std::move(entry); }
    std::unique_ptr<StreamEntry> takeEntry() { return std::move(m_entry); }

private:
    std::unique_ptr<StreamEntry> m_entry;
};
