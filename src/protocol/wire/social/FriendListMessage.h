/*
 * Owns the friend entries of one list along with the kind of that list, for callers to fill before
 * encode or take after decode.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/social/FriendListEntry.h"

// A list of friends who also play, of one list kind.
class FriendListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20105;
    static constexpr int32_t SERVICE_NODE = 3;

    FriendListMessage();
    ~FriendListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getListKind() const { return m_listKind; }
    void setListKind(int32_t value) { m_listKind = value; }
    const WireList<FriendListEntry>& getEntries() const { return m_entries; }
    // Mutable access lets callers build the list in place, since there is no setter for it.
    WireList<FriendListEntry>& getEntries() { return m_entries; }
    // The message is left with a default-constructed list, and the entries now belong to the
    // caller.
    WireList<FriendListEntry> takeEntries() { return std::exchange(m_entries, WireList<FriendListEntry>()); }

private:
    void clearFields();

    int32_t m_listKind;
    WireList<FriendListEntry> m_entries;
};
