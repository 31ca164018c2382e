/*
 * Carries a VInt and a LogicLong, written and read in that order after the base class part.
 * destruct puts both fields back to their starting values.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/DonateAllianceUnitMessage.h"

DonateAllianceUnitMessage::DonateAllianceUnitMessage() : QuillonMessage(0)
{
    clearFields();
}

DonateAllianceUnitMessage::~DonateAllianceUnitMessage() = default;

bool DonateAllianceUnitMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_spellDataId);
    s.writeLogicLong(&m_streamEntryId);
    return true;
}

MessageDecodeResult DonateAllianceUnitMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_spellDataId = s.readVInt();
    LogicLongCodec::decodeAsInts(&s, m_streamEntryId);
    return finishDecode();
}

void DonateAllianceUnitMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void DonateAllianceUnitMessage::clearFields()
{
    // The id starts at -1, not 0, so encoding a message without a call to setSpellDataId writes
    // -1.
    m_spellDataId = -1;
    m_streamEntryId = LogicLong();
}
