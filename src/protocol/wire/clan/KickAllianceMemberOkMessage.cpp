/*
 * Carries one LogicLong, the member id, after the base class part.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/KickAllianceMemberOkMessage.h"

KickAllianceMemberOkMessage::KickAllianceMemberOkMessage() : QuillonMessage(0)
{
    clearFields();
}

KickAllianceMemberOkMessage::~KickAllianceMemberOkMessage() = default;

bool KickAllianceMemberOkMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_memberId);
    return true;
}

MessageDecodeResult KickAllianceMemberOkMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Overwrites the member directly, so the id of an earlier decode is replaced.
    LogicLongCodec::decodeAsInts(&s, m_memberId);
    return finishDecode();
}

void KickAllianceMemberOkMessage::destruct()
{
    // The message's own field is cleared first and the base class part is torn down after it, the
    // reverse of the order in encode.
    clearFields();
    QuillonMessage::destruct();
}

void KickAllianceMemberOkMessage::clearFields()
{
    m_memberId = LogicLong();
}
