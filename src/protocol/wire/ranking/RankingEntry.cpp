/*
 * Encodes and decodes the fields that the leaderboard rows share. The derived rows call these
 * methods first and then handle their own fields, so a change of order here changes their formats
 * too.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/ranking/RankingEntry.h"

RankingEntry::RankingEntry()
{
    clearFields();
}

RankingEntry::~RankingEntry() = default;

void RankingEntry::encode(ChecksumEncoder& encoder) const
{
    LogicLongCodec::encode(&encoder, &m_entryId);
    encoder.writeString(m_name.get());
    // The base numbers are VInts, whereas AvatarRankingEntry writes its own with writeInt(), so
    // the two calls are not interchangeable.
    encoder.writeVInt(m_rank);
    encoder.writeVInt(m_score);
    encoder.writeVInt(m_previousRank);
    encoder.writeVInt(m_valueD);
}

void RankingEntry::decode(ByteStream& stream)
{
    LogicLongCodec::decode(&stream, &m_entryId);
    m_name.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_rank = stream.readVInt();
    m_score = stream.readVInt();
    m_previousRank = stream.readVInt();
    m_valueD = stream.readVInt();
}

void RankingEntry::destruct()
{
    // Each row class has its own private clearFields(), so a derived destruct() clears its own
    // fields and then calls this one for the rest.
    clearFields();
}

void RankingEntry::clearFields()
{
    m_entryId = LogicLong();
    m_name.reset();
    m_rank = 0;
    m_score = 0;
    m_previousRank = 0;
    m_valueD = 0;
}

void RankingEntry::setName(std::unique_ptr<String> value)
{
    m_name = std::move(value);
}

std::unique_ptr<String> RankingEntry::takeName()
{
    return std::move(m_name);
}
