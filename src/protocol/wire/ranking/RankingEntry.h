#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"

class ByteStream;
class ChecksumEncoder;
class String;

// Base of the leaderboard rows: the ranked id, name, rank, score, previous rank and one carried value.
class RankingEntry {
public:
    RankingEntry();
    virtual ~RankingEntry();
    RankingEntry(const RankingEntry&) = delete;
    RankingEntry& operator=(const RankingEntry&) = delete;

    virtual void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    virtual void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    virtual void destruct();

    const LogicLong& getEntryId() const { return m_entryId; }
    void setEntryId(const LogicLong& value) { m_entryId = value; }
    const String* getName() const { return m_name.get(); }
    void setName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeName();
    int32_t getRank() const { return m_rank; }
    void setRank(int32_t value) { m_rank = value; }
    int32_t getScore() const { return m_score; }
    void setScore(int32_t value) { m_score = value; }
    int32_t getPreviousRank() const { return m_previousRank; }
    void setPreviousRank(int32_t value) { m_previousRank = value; }
    int32_t getValueD() const { return m_valueD; }
    void setValueD(int32_t value) { m_valueD = value; }

private:
    void clearFields();

    LogicLong m_entryId;
    std::unique_ptr<String> m_name;
    int32_t m_rank;
    int32_t m_score;
    int32_t m_previousRank;
    int32_t m_valueD;
};
