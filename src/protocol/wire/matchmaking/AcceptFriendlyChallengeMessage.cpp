/*
 * Writes and reads two ids back to back, without flags or checks, so ids that were not set go out
 * as default LogicLong values.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"

AcceptFriendlyChallengeMessage::AcceptFriendlyChallengeMessage() : QuillonMessage(0)
{
    clearFields();
}

AcceptFriendlyChallengeMessage::~AcceptFriendlyChallengeMessage() = default;

bool AcceptFriendlyChallengeMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Both ids have the same type, so swapping them in just one of encode and decode would still
    // compile and read without complaint, but exchange their meaning.
    s.writeLogicLong(&m_challengerId);
    s.writeLogicLong(&m_challengeEntryId);
    return true;
}

MessageDecodeResult AcceptFriendlyChallengeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_challengerId);
    LogicLongCodec::decodeAsInts(&s, m_challengeEntryId);
    return finishDecode();
}

void AcceptFriendlyChallengeMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AcceptFriendlyChallengeMessage::clearFields()
{
    m_challengerId = LogicLong();
    m_challengeEntryId = LogicLong();
}
