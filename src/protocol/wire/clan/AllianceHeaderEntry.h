/*
 * Declares the clan summary record that AllianceListMessage carries in its list. It is plain data
 * with one owned part, the name, which makes the record movable but not copyable. The setters
 * store what they are given without range checks, and encode later writes those values as they
 * are.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"

// Forward declarations are enough here because the three types appear only as references, pointers
// or the target of a unique_ptr.
class ByteStream;
class ChecksumEncoder;
class String;

// A clan's one-line summary, as search results and clan lists show it.
class AllianceHeaderEntry {
public:
    AllianceHeaderEntry();
    ~AllianceHeaderEntry();
    // Declaring the moves removes the implicit copies. A moved-from record loses its name but
    // keeps its plain numbers, since moving an integer copies it.
    AllianceHeaderEntry(AllianceHeaderEntry&&) noexcept;
    AllianceHeaderEntry& operator=(AllianceHeaderEntry&&) noexcept;

    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    void destruct();

    const LogicLong& getAllianceId() const { return m_allianceId; }
    void setAllianceId(const LogicLong& value) { m_allianceId = value; }
    // Null when no name was set or after takeName. The pointer is borrowed and dies when the name
    // is replaced, or when the record is cleared or destroyed.
    const String* getName() const { return m_name.get(); }
    // Takes ownership and frees the previous name; passing null clears it.
    void setName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeName();
    int32_t getBadge() const { return m_badge; }
    void setBadge(int32_t value) { m_badge = value; }
    int32_t getAllianceType() const { return m_allianceType; }
    void setAllianceType(int32_t value) { m_allianceType = value; }
    int32_t getMemberCount() const { return m_memberCount; }
    void setMemberCount(int32_t value) { m_memberCount = value; }
    int32_t getScore() const { return m_score; }
    void setScore(int32_t value) { m_score = value; }
    int32_t getRequiredScore() const { return m_requiredScore; }
    void setRequiredScore(int32_t value) { m_requiredScore = value; }
    int32_t getValueH1() const { return m_valueH1; }
    void setValueH1(int32_t value) { m_valueH1 = value; }
    int32_t getValueH2() const { return m_valueH2; }
    void setValueH2(int32_t value) { m_valueH2 = value; }
    int32_t getValueH3() const { return m_valueH3; }
    void setValueH3(int32_t value) { m_valueH3 = value; }
    int32_t getValueH4() const { return m_valueH4; }
    void setValueH4(int32_t value) { m_valueH4 = value; }
    int32_t getDonations() const { return m_donations; }
    void setDonations(int32_t value) { m_donations = value; }
    int32_t getValueH6() const { return m_valueH6; }
    void setValueH6(int32_t value) { m_valueH6 = value; }
    int32_t getValueH7() const { return m_valueH7; }
    void setValueH7(int32_t value) { m_valueH7 = value; }
    int32_t getLocation() const { return m_location; }
    void setLocation(int32_t value) { m_location = value; }
    bool getFlagH() const { return m_flagH; }
    void setFlagH(bool value) { m_flagH = value; }

private:
    void clearFields();

    LogicLong m_allianceId;
    std::unique_ptr<String> m_name;
    // The numeric members are declared in payload order, which makes them easy to compare with
    // encode and decode. They have no initialisers, so a new one must also be given a default in
    // clearFields.
    int32_t m_badge;
    int32_t m_allianceType;
    int32_t m_memberCount;
    int32_t m_score;
    int32_t m_requiredScore;
    int32_t m_valueH1;
    int32_t m_valueH2;
    int32_t m_valueH3;
    int32_t m_valueH4;
    int32_t m_donations;
    int32_t m_valueH6;
    int32_t m_valueH7;
    int32_t m_location;
    bool m_flagH;
};
