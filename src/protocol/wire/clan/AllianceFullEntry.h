#pragma once

#include <cstdint>
#include <memory>

#include "logic/alliance/AllianceMemberEntry.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/clan/AllianceHeaderEntry.h"

class ByteStream;
class ChecksumEncoder;
class LogicClanChest;
class String;

// A clan's full data: the header, two texts, the member list (null when the count is -1) and the optional
// clan chest. Every member announced is read, however many; the count only has to fit the bytes left.
class AllianceFullEntry {
public:
    AllianceFullEntry();
    ~AllianceFullEntry();
    AllianceFullEntry(AllianceFullEntry&&) noexcept;
    AllianceFullEntry& operator=(AllianceFullEntry&&) noexcept;

    // False (the encoder then holds a partial record) when a member cannot
    // be written: an empty slot or one without an account id.
    bool encode(ChecksumEncoder& encoder) const;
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
    const WireList<AllianceMemberEntry>& getMembers() const { return m_members; }
    WireList<AllianceMemberEntry>& getMembers() { return m_members; }
    const LogicClanChest* getClanChest() const { return m_clanChest.get(); }
    void setClanChest(std::unique_ptr<LogicClanChest> chest);
    std::unique_ptr<LogicClanChest> takeClanChest();

private:
    void clearFields();

    AllianceHeaderEntry m_header;
    std::unique_ptr<String> m_textA;
    std::unique_ptr<String> m_description;
    WireList<AllianceMemberEntry> m_members;
    std::unique_ptr<LogicClanChest> m_clanChest;
};
