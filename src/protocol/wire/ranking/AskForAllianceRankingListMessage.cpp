/*
 * Carries a flag and an optional clan id after the QuillonMessage part, in that order both ways.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AskForAllianceRankingListMessage.h"

AskForAllianceRankingListMessage::AskForAllianceRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForAllianceRankingListMessage::~AskForAllianceRankingListMessage() = default;

bool AskForAllianceRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_local);
    // Written whatever m_local is, so the reader can expect the optional id in either case.
    writeOptionalLogicLong(s, m_allianceId);
    return true;
}

MessageDecodeResult AskForAllianceRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_local = s.readBoolean();
    m_allianceId = readOptionalLogicLong(s);
    return finishDecode();
}

void AskForAllianceRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForAllianceRankingListMessage::clearFields()
{
    // A request left untouched has the local flag off and no clan id.
    m_local = false;
    m_allianceId.reset();
}
