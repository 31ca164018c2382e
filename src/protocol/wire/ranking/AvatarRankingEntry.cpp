/*
 * Writes and reads a player row as the RankingEntry part, a fixed run of fields and a clan block
 * that is present only when the flag before it is true. Fields are told apart by position alone,
 * so encode() and decode() must list them in the same order. clearFields() supplies the starting
 * state for both the constructor and destruct().
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"

AvatarRankingEntry::AvatarRankingEntry()
{
    clearFields();
}

// Defaulted here and not in the header because unique_ptr needs the complete String type to delete
// it.
AvatarRankingEntry::~AvatarRankingEntry() = default;

void AvatarRankingEntry::encode(ChecksumEncoder& encoder) const
{
    RankingEntry::encode(encoder);
    encoder.writeInt(m_valueA1);
    encoder.writeInt(m_valueA2);
    encoder.writeInt(m_valueA3);
    encoder.writeInt(m_valueA4);
    encoder.writeInt(m_valueA5);
    encoder.writeInt(m_valueA6);
    encoder.writeString(m_text.get());
    encoder.writeLogicLong(&m_avatarId);
    encoder.writeInt(m_valueA7);
    encoder.writeInt(m_valueA8);
    encoder.writeInt(m_valueA9);
    encoder.writeBoolean(m_hasClan);
    if (m_hasClan) {
        encoder.writeLogicLong(&m_clanId);
        encoder.writeString(m_clanName.get());
        encoder.writeInt(m_clanBadge);
    }
}

void AvatarRankingEntry::decode(ByteStream& stream)
{
    RankingEntry::decode(stream);
    m_valueA1 = stream.readInt();
    m_valueA2 = stream.readInt();
    m_valueA3 = stream.readInt();
    m_valueA4 = stream.readInt();
    m_valueA5 = stream.readInt();
    m_valueA6 = stream.readInt();
    m_text.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Matches writeLogicLong() in encode(). The base class handles its entry id with a different
    // pair of calls, so keep each pair together.
    LogicLongCodec::decodeAsInts(&stream, m_avatarId);
    m_valueA7 = stream.readInt();
    m_valueA8 = stream.readInt();
    m_valueA9 = stream.readInt();
    m_hasClan = stream.readBoolean();
    // Without the flag no clan data is read and the clan fields stay as they were: for a newly
    // built row, a null name and a badge of -1.
    if (m_hasClan) {
        LogicLongCodec::decodeAsInts(&stream, m_clanId);
        m_clanName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
        m_clanBadge = stream.readInt();
    }
}

void AvatarRankingEntry::destruct()
{
    clearFields();
    RankingEntry::destruct();
}

void AvatarRankingEntry::clearFields()
{
    m_valueA1 = 0;
    m_valueA2 = 0;
    m_valueA3 = 0;
    m_valueA4 = 0;
    m_valueA5 = 0;
    m_valueA6 = 0;
    m_text.reset();
    m_avatarId = LogicLong();
    m_valueA7 = 0;
    m_valueA8 = 0;
    m_valueA9 = 0;
    m_hasClan = false;
m_clanId = LogicLong();
m_clanName.reset();
m_clanBadge = -1;
}

void AvatarRankingEntry::setText(std::unique_ptr<String> value)
{
    m_text = std::move(value);
}

std::unique_ptr<String> AvatarRankingEntry::takeText()
{
    // Moving out leaves m_text null, so a second take without a new setText() returns null.
    return std::move(m_text);
}

void AvatarRankingEntry::setClanName(std::unique_ptr<String> value)
{
    m_clanName = std::move(value);
}

std::unique_ptr<String> AvatarRankingEntry::takeClanName()
{
    return std::move(m_clanName);
}
