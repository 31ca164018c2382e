/*
 * Declares the clan list message, type 24310 for service node 11, which owns both its search text
 * and its entries. Entries can be filled in place through the mutable getEntries, or moved out
 * whole with takeEntries.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/clan/AllianceHeaderEntry.h"

class String;

// Clan search results.
class AllianceListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24310;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceListMessage();
    ~AllianceListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Null when there is no search text; the message keeps ownership.
    const String* getSearchText() const { return m_searchText.get(); }
    void setSearchText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeSearchText();
    const WireList<AllianceHeaderEntry>& getEntries() const { return m_entries; }
    WireList<AllianceHeaderEntry>& getEntries() { return m_entries; }
    // exchange puts a newly constructed list in place of the old one, so the message stays usable.
    WireList<AllianceHeaderEntry> takeEntries() { return std::exchange(m_entries, WireList<AllianceHeaderEntry>()); }

private:
    void clearFields();

    std::unique_ptr<String> m_searchText;
    WireList<AllianceHeaderEntry> m_entries;
};
