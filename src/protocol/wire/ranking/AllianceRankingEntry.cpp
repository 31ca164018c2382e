/*
 * Extends the RankingEntry row with three VInts, which follow the base fields in both encode() and
 * decode().
 */
#include "codec/ByteStream.h"
#include "protocol/wire/ranking/AllianceRankingEntry.h"

AllianceRankingEntry::AllianceRankingEntry()
{
    clearFields();
}

AllianceRankingEntry::~AllianceRankingEntry() = default;

void AllianceRankingEntry::encode(ChecksumEncoder& encoder) const
{
    RankingEntry::encode(encoder);
    encoder.writeVInt(m_badge);
    encoder.writeVInt(m_valueC);
    encoder.writeVInt(m_memberCount);
}

void AllianceRankingEntry::decode(ByteStream& stream)
{
    // The base fields come first in the stream, so this call must stay ahead of the own reads.
    RankingEntry::decode(stream);
    m_badge = stream.readVInt();
    m_valueC = stream.readVInt();
    m_memberCount = stream.readVInt();
}

void AllianceRankingEntry::destruct()
{
    clearFields();
    RankingEntry::destruct();
}

void AllianceRankingEntry::clearFields()
{
    // The badge defaults to -1, whereas the other two fields default to 0.
    m_badge = -1;
    m_valueC = 0;
    m_memberCount = 0;
}
