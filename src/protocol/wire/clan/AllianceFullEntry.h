#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/clan/AllianceHeaderEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A clan's full data. The member list and the clan chest that follow the description travel as the raw tail
// of the payload until their records exist on this side.
class AllianceFullEntry {
public:
    AllianceFullEntry();
    ~AllianceFullEntry();
    AllianceFullEntry(AllianceFullEntry&&) noexcept;
    AllianceFullEntry& operator=(AllianceFullEntry&&) noexcept;

    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    void destruct();

    const AllianceHeaderEntry& getHeader() const { return m_header; }
    AllianceHeaderEntry& getHeader() { return m_header; }
    const String* getTextA() const { return m_textA.get(); }
    void setTextA(std::unique_ptr<String> value);
    std::unique_ptr<String> takeTextA();
    const String* getDescription() const { return m_description.get(); }
    void setDescription(std::unique_ptr<String> value);
    std::unique_ptr<String> takeDescription();
    const WireBytes& getMembersAndChest() const { return m_membersAndChest; }
    void setMembersAndChest(WireBytes value) { m_membersAndChest = std::move(value); }
    WireBytes takeMembersAndChest() { return std::exchange(m_membersAndChest, WireBytes()); }

private:
    void clearFields();

    AllianceHeaderEntry m_header;
    std::unique_ptr<String> m_textA;
    std::unique_ptr<String> m_description;
    WireBytes m_membersAndChest;
};
