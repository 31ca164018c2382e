/*
 * Turns an optional avatar id and a list kind into the message body and back, with encode() and
 * decode() keeping the same field order after the base class part.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AskForAvatarRankingListMessage.h"

AskForAvatarRankingListMessage::AskForAvatarRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForAvatarRankingListMessage::~AskForAvatarRankingListMessage() = default;

bool AskForAvatarRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeOptionalLogicLong(s, m_avatarId);
    s.writeInt(m_listKind);
    return true;
}

MessageDecodeResult AskForAvatarRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_avatarId = readOptionalLogicLong(s);
    m_listKind = s.readInt();
    return finishDecode();
}

void AskForAvatarRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForAvatarRankingListMessage::clearFields()
{
    // A missing id is a normal state that the optional-field helpers carry, whereas the list kind
    // is a plain int and starts at 1.
    m_avatarId.reset();
    m_listKind = 1;
}
