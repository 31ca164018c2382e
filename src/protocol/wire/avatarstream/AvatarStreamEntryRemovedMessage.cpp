/*
 * Carries the id of one stream entry, written after the base header flag and read back in the same
 * order.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"

AvatarStreamEntryRemovedMessage::AvatarStreamEntryRemovedMessage() : QuillonMessage(0)
{
    // Shared with destruct(), so a reused message starts with the same id as a new one.
    clearFields();
}

AvatarStreamEntryRemovedMessage::~AvatarStreamEntryRemovedMessage() = default;

bool AvatarStreamEntryRemovedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_entryId);
    return true;
}

MessageDecodeResult AvatarStreamEntryRemovedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_entryId);
    return finishDecode();
}

void AvatarStreamEntryRemovedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarStreamEntryRemovedMessage::clearFields()
{
    m_entryId = LogicLong();
}
