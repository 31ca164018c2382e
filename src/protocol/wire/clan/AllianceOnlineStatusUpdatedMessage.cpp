/*
 * Carries the number of clan members online as one VInt after the base part, and starts from 0
 * through clearFields.
 */
#include "protocol/wire/clan/AllianceOnlineStatusUpdatedMessage.h"

AllianceOnlineStatusUpdatedMessage::AllianceOnlineStatusUpdatedMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceOnlineStatusUpdatedMessage::~AllianceOnlineStatusUpdatedMessage() = default;

bool AllianceOnlineStatusUpdatedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_onlineCount);
    return true;
}

MessageDecodeResult AllianceOnlineStatusUpdatedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Taken as read, with no range check, so a negative count would be stored as it is.
    m_onlineCount = s.readVInt();
    return finishDecode();
}

void AllianceOnlineStatusUpdatedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceOnlineStatusUpdatedMessage::clearFields()
{
    m_onlineCount = 0;
}
