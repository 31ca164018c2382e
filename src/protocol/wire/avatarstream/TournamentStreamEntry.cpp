/*
 * Writes and reads a tournament entry. The base fields come first, then the id, two VInts and two
 * texts; the wire carries no field names, so both methods must keep this order.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/TournamentStreamEntry.h"

TournamentStreamEntry::TournamentStreamEntry()
{
    clearFields();
}

TournamentStreamEntry::~TournamentStreamEntry() = default;

void TournamentStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeLogicLong(&m_tournamentId);
    encoder.writeVInt(m_valueN);
    encoder.writeVInt(m_valueO);
    // Both texts are value members, so unlike owned pointers they cannot be null.
    encoder.writeStringReference(m_textP);
    encoder.writeStringReference(m_textQ);
}

void TournamentStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    LogicLongCodec::decodeAsInts(&stream, m_tournamentId);
    m_valueN = stream.readVInt();
    m_valueO = stream.readVInt();
    // Each text is limited separately to MAX_STRING_BYTES.
    m_textP = stream.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_textQ = stream.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
}

void TournamentStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

// Shared by the constructor and destruct(), so a reused entry starts with the same defaults as a
// new one.
void TournamentStreamEntry::clearFields()
{
    m_tournamentId = LogicLong();
    m_valueN = 0;
    m_valueO = 0;
    m_textP = String();
    m_textQ = String();
}

void TournamentStreamEntry::setTextP(const String& value)
{
    m_textP = value;
}

void TournamentStreamEntry::setTextQ(const String& value)
{
    m_textQ = value;
}
