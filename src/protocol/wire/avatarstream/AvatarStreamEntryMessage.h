#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

// One new entry of the player's stream: its type VInt and its fields; no
// entry after a type without a class.
class AvatarStreamEntryMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24412;
    static constexpr int32_t SERVICE_NODE = 11;

    AvatarStreamEntryMessage();
    ~AvatarStreamEntryMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const AvatarStreamEntry* getEntry() const { return m_entry.get(); }
    void setEntry(std::unique_ptr<AvatarStreamEntry> entry) { m_entry = std::move(entry); }
    std::unique_ptr<AvatarStreamEntry> takeEntry() { return std::move(m_entry); }

private:
    std::unique_ptr<AvatarStreamEntry> m_entry;
};
