/*
 * Carries two LogicLong ids after the QuillonMessage part. The challenger id comes before the
 * entry id in both encode() and decode(), and that order has to change in both or neither.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"

DeclineFriendlyChallengeMessage::DeclineFriendlyChallengeMessage() : QuillonMessage(0)
{
    clearFields();
}

DeclineFriendlyChallengeMessage::~DeclineFriendlyChallengeMessage() = default;

bool DeclineFriendlyChallengeMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_challengerId);
    s.writeLogicLong(&m_challengeEntryId);
    return true;
}

MessageDecodeResult DeclineFriendlyChallengeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_challengerId);
    LogicLongCodec::decodeAsInts(&s, m_challengeEntryId);
    return finishDecode();
}

void DeclineFriendlyChallengeMessage::destruct()
{
    // Own fields return to default ids, the same state the constructor sets up, before the base
    // does its teardown.
    clearFields();
    QuillonMessage::destruct();
}

void DeclineFriendlyChallengeMessage::clearFields()
{
    m_challengerId = LogicLong();
    m_challengeEntryId = LogicLong();
}
