#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

// The player's whole stream: each entry as its type VInt and its fields. An
// entry type without a class ends the list; the entries before it are kept.
class AvatarStreamMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24411;
    static constexpr int32_t SERVICE_NODE = 11;

    AvatarStreamMessage();
    ~AvatarStreamMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<AvatarStreamEntry>& getEntries() const { return m_entries; }
    WireList<AvatarStreamEntry>& getEntries() { return m_entries; }
    WireList<AvatarStreamEntry> takeEntries() { return std::exchange(m_entries, WireList<AvatarStreamEntry>()); }

private:
    WireList<AvatarStreamEntry> m_entries;
};
