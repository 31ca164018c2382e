/*
 * Carries a challenger id and an entry id after the QuillonMessage part, written and read in the
 * same order.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/matchmaking/VerifiedFriendlyChallengeMessage.h"

VerifiedFriendlyChallengeMessage::VerifiedFriendlyChallengeMessage() : QuillonMessage(0)
{
    clearFields();
}

VerifiedFriendlyChallengeMessage::~VerifiedFriendlyChallengeMessage() = default;

bool VerifiedFriendlyChallengeMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_challengerId);
    s.writeLogicLong(&m_challengeEntryId);
    return true;
}

MessageDecodeResult VerifiedFriendlyChallengeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_challengerId);
    LogicLongCodec::decodeAsInts(&s, m_challengeEntryId);
    return finishDecode();
}

void VerifiedFriendlyChallengeMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void VerifiedFriendlyChallengeMessage::clearFields()
{
    // Assigning a fresh LogicLong puts each id back to its default, so destruct() leaves nothing
    // of the previous challenge in the message's own fields.
    m_challengerId = LogicLong();
    m_challengeEntryId = LogicLong();
}
