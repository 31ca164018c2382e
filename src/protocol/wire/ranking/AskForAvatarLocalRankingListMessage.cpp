/*
 * Carries an optional avatar id, an owned filter string and a list kind after the QuillonMessage
 * part, in the same order both ways.
 */
#include "foundation/text/String.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/ranking/AskForAvatarLocalRankingListMessage.h"

AskForAvatarLocalRankingListMessage::AskForAvatarLocalRankingListMessage() : QuillonMessage(0)
{
    clearFields();
}

// Defined here, where String is a complete type, because unique_ptr needs that to delete the
// string.
AskForAvatarLocalRankingListMessage::~AskForAvatarLocalRankingListMessage() = default;

bool AskForAvatarLocalRankingListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeOptionalLogicLong(s, m_avatarId);
    s.writeString(m_filterText.get());
    s.writeInt(m_listKind);
    return true;
}

MessageDecodeResult AskForAvatarLocalRankingListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_avatarId = readOptionalLogicLong(s);
    // Replaces and frees any earlier filter; the reader is given MAX_STRING_BYTES as its limit.
    m_filterText.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_listKind = s.readInt();
    return finishDecode();
}

void AskForAvatarLocalRankingListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForAvatarLocalRankingListMessage::clearFields()
{
    m_avatarId.reset();
    m_filterText.reset();
    // A list kind that was never set is sent as 1, not 0.
    m_listKind = 1;
}

void AskForAvatarLocalRankingListMessage::setFilterText(std::unique_ptr<String> value)
{
    m_filterText = std::move(value);
}

std::unique_ptr<String> AskForAvatarLocalRankingListMessage::takeFilterText()
{
    // Ownership passes to the caller and m_filterText becomes null.
    return std::move(m_filterText);
}
