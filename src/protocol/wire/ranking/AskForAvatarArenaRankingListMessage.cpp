/*
 * Carries an optional avatar id and two integers after the QuillonMessage part, in the same order
 * both ways.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AskForAvatarArenaRankingListMessage.h"

AskForAvatarArenaRankingListMessage::AskForAvatarArenaRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForAvatarArenaRankingListMessage::~AskForAvatarArenaRankingListMessage() = default;

bool AskForAvatarArenaRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeOptionalLogicLong(s, m_avatarId);
    s.writeInt(m_arenaValue);
    s.writeInt(m_listKind);
    return true;
}

MessageDecodeResult AskForAvatarArenaRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Must be read first: the position of the integers after it depends on how the optional id was
    // written.
    m_avatarId = readOptionalLogicLong(s);
    m_arenaValue = s.readInt();
    m_listKind = s.readInt();
    return finishDecode();
}

void AskForAvatarArenaRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForAvatarArenaRankingListMessage::clearFields()
{
    m_avatarId.reset();
    // The defaults differ: an unset arena value is -1, while the list kind starts at 1, so a
    // request that sets neither still sends kind 1.
    m_arenaValue = -1;
    m_listKind = 1;
}
