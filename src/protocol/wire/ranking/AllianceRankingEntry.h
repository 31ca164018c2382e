/*
 * Declares a row type that the clan list messages create, decode and hold through unique_ptr;
 * encode() and decode() extend the RankingEntry versions.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/ranking/RankingEntry.h"

// Forward declarations are enough, since both types appear here by reference only.
class ByteStream;
class ChecksumEncoder;

// A clan's leaderboard row.
class AllianceRankingEntry : public RankingEntry {
public:
    AllianceRankingEntry();
    ~AllianceRankingEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    void destruct() override;

    int32_t getBadge() const { return m_badge; }
    void setBadge(int32_t value) { m_badge = value; }
    int32_t getValueC() const { return m_valueC; }
    void setValueC(int32_t value) { m_valueC = value; }
    int32_t getMemberCount() const { return m_memberCount; }
    void setMemberCount(int32_t value) { m_memberCount = value; }

private:
    void clearFields();

    // The three integers have no initialisers and get their defaults from the constructor.
    int32_t m_badge;
    int32_t m_valueC;
    int32_t m_memberCount;
};
