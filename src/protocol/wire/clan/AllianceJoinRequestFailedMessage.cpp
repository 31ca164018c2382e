/*
 * Carries the reason a join request failed as one VInt, in the same layout as
 * AllianceJoinFailedMessage. The constructor and destruct both set it to 0 through clearFields.
 */
#include "protocol/wire/clan/AllianceJoinRequestFailedMessage.h"

AllianceJoinRequestFailedMessage::AllianceJoinRequestFailedMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceJoinRequestFailedMessage::~AllianceJoinRequestFailedMessage() = default;

bool AllianceJoinRequestFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_reason);
    return true;
}

MessageDecodeResult AllianceJoinRequestFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Assigned even if the read goes wrong; the returned result tells whether the value counts.
    m_reason = s.readVInt();
    return finishDecode();
}

void AllianceJoinRequestFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceJoinRequestFailedMessage::clearFields()
{
    m_reason = 0;
}
