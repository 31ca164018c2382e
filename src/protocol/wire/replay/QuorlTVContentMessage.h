/*
 * Declares a message that owns a list of feed entries and the channel they belong to. A sender
 * fills the list through the mutable getter and sets the channel; a receiver reads both after
 * decode.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/replay/QuorlTVEntry.h"

// The replay feed of a channel.
class QuorlTVContentMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24405;
    static constexpr int32_t SERVICE_NODE = 13;

    QuorlTVContentMessage();
    ~QuorlTVContentMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<QuorlTVEntry>& getEntries() const { return m_entries; }
    WireList<QuorlTVEntry>& getEntries() { return m_entries; }
    // Only the list is handed over, with a fresh one put in its place; the channel stays readable
    // afterwards.
    WireList<QuorlTVEntry> takeEntries() { return std::exchange(m_entries, WireList<QuorlTVEntry>()); }
    int32_t getChannel() const { return m_channel; }
    void setChannel(int32_t value) { m_channel = value; }

private:
    void clearFields();

    WireList<QuorlTVEntry> m_entries;
    int32_t m_channel;
};
