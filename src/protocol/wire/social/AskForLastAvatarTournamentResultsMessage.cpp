/*
 * Carries one optional id after the base part. The paired helpers handle the case of no id, so
 * encode and decode must go on using them together.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/social/AskForLastAvatarTournamentResultsMessage.h"

AskForLastAvatarTournamentResultsMessage::AskForLastAvatarTournamentResultsMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForLastAvatarTournamentResultsMessage::~AskForLastAvatarTournamentResultsMessage() = default;

bool AskForLastAvatarTournamentResultsMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeOptionalLogicLong(s, m_avatarId);
    return true;
}

MessageDecodeResult AskForLastAvatarTournamentResultsMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Assigns the whole optional, so an id from an earlier decode does not remain when this
    // payload has none.
    m_avatarId = readOptionalLogicLong(s);
    return finishDecode();
}

void AskForLastAvatarTournamentResultsMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForLastAvatarTournamentResultsMessage::clearFields()
{
    m_avatarId.reset();
}
