/*
 * Carries a single number, the reason a clan join failed, written as a VInt after the base class
 * has encoded its part.
 */
#include "protocol/wire/clan/AllianceJoinFailedMessage.h"

AllianceJoinFailedMessage::AllianceJoinFailedMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceJoinFailedMessage::~AllianceJoinFailedMessage() = default;

bool AllianceJoinFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_reason);
    return true;
}

MessageDecodeResult AllianceJoinFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Stored before finishDecode gives its verdict, so callers should check the result before
    // using the reason.
    m_reason = s.readVInt();
    return finishDecode();
}

void AllianceJoinFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceJoinFailedMessage::clearFields()
{
    m_reason = 0;
}
