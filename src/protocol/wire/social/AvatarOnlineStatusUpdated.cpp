/*
 * Serializes one avatar id followed by its status, the reverse of the status-then-id order used by
 * AvatarOnlineStatusListMessage.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/social/AvatarOnlineStatusUpdated.h"

AvatarOnlineStatusUpdated::AvatarOnlineStatusUpdated() : QuillonMessage(0)
{
    clearFields();
}

AvatarOnlineStatusUpdated::~AvatarOnlineStatusUpdated() = default;

bool AvatarOnlineStatusUpdated::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_avatarId);
    s.writeVInt(m_status);
    return true;
}

MessageDecodeResult AvatarOnlineStatusUpdated::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // decodeAsInts reads the id as two ints, matching writeLogicLong in encode; the VInt form used
    // by ReportUserMessage would not line up.
    LogicLongCodec::decodeAsInts(&s, m_avatarId);
    m_status = s.readVInt();
    return finishDecode();
}

void AvatarOnlineStatusUpdated::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarOnlineStatusUpdated::clearFields()
{
    m_avatarId = LogicLong();
    m_status = 0;
}
