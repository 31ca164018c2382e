#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "codec/LogicList.h"

class ByteStream;
class ChecksumEncoder;

// One donator of a card request: the donator's id and the donated spell
// data ids in arrival order.
class DonationRecord {
public:
    DonationRecord() = default;
    explicit DonationRecord(const LogicLong& donatorId) : m_donatorId(donatorId) {}

    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);

    const LogicLong& getDonatorId() const { return m_donatorId; }
    void setDonatorId(const LogicLong& id) { m_donatorId = id; }
    LogicList<int32_t>& getSpellIds() { return m_spellIds; }
    const LogicList<int32_t>& getSpellIds() const { return m_spellIds; }

private:
    LogicLong m_donatorId;
    LogicList<int32_t> m_spellIds;
};
