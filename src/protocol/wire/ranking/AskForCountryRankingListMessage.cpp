/*
 * Carries a single int, the list kind, after the base class part, and sets it to 1 on construction
 * and on destruct().
 */
#include "protocol/wire/ranking/AskForCountryRankingListMessage.h"

AskForCountryRankingListMessage::AskForCountryRankingListMessage() : QuillonMessage(0)
{
    // m_listKind has no initializer in the class, so this call is what gives a new message a
    // defined value.
    clearFields();
}

AskForCountryRankingListMessage::~AskForCountryRankingListMessage() = default;

bool AskForCountryRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_listKind);
    return true;
}

MessageDecodeResult AskForCountryRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_listKind = s.readInt();
    return finishDecode();
}

void AskForCountryRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForCountryRankingListMessage::clearFields()
{
    m_listKind = 1;
}
