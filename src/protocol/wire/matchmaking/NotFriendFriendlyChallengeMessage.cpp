/*
 * Carries a challenger id and an entry id after the QuillonMessage part, the same payload order as
 * DeclineFriendlyChallengeMessage and VerifiedFriendlyChallengeMessage.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/matchmaking/NotFriendFriendlyChallengeMessage.h"

NotFriendFriendlyChallengeMessage::NotFriendFriendlyChallengeMessage() : QuillonMessage(0)
{
    clearFields();
}

NotFriendFriendlyChallengeMessage::~NotFriendFriendlyChallengeMessage() = default;

bool NotFriendFriendlyChallengeMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_challengerId);
    s.writeLogicLong(&m_challengeEntryId);
    return true;
}

MessageDecodeResult NotFriendFriendlyChallengeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Reads must follow the order of the writes in encode(), or the challenger id would end up in
    // the entry id and the other way round.
    LogicLongCodec::decodeAsInts(&s, m_challengerId);
    LogicLongCodec::decodeAsInts(&s, m_challengeEntryId);
    return finishDecode();
}

void NotFriendFriendlyChallengeMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void NotFriendFriendlyChallengeMessage::clearFields()
{
    m_challengerId = LogicLong();
    m_challengeEntryId = LogicLong();
}
