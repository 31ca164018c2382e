/*
 * Sends a clan id followed by a plain int and reads them back in the same order, after the base
 * class part.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"

JoinAllianceMessage::JoinAllianceMessage() : QuillonMessage(0)
{
    clearFields();
}

JoinAllianceMessage::~JoinAllianceMessage() = default;

bool JoinAllianceMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_allianceId);
    // Written with writeInt because decode uses readInt. Changing one side to the VInt form would
    // break the layout between the peers.
    s.writeInt(m_joinValue);
    return true;
}

MessageDecodeResult JoinAllianceMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_allianceId);
    m_joinValue = s.readInt();
    return finishDecode();
}

void JoinAllianceMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void JoinAllianceMessage::clearFields()
{
    m_allianceId = LogicLong();
    m_joinValue = 0;
}
