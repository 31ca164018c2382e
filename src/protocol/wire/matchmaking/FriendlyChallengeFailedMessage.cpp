/*
 * Carries a reason number, a required id and an optional id after the QuillonMessage part;
 * encode() and decode() keep that order.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"

FriendlyChallengeFailedMessage::FriendlyChallengeFailedMessage() : QuillonMessage(0)
{
    clearFields();
}

FriendlyChallengeFailedMessage::~FriendlyChallengeFailedMessage() = default;

bool FriendlyChallengeFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Written as a VInt and so read with readVInt(); MatchmakeFailedMessage sends its code with
    // writeInt() instead, so the two are not interchangeable.
    s.writeVInt(m_reason);
    s.writeLogicLong(&m_firstId);
    writeOptionalLogicLong(s, m_secondId);
    return true;
}

MessageDecodeResult FriendlyChallengeFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_reason = s.readVInt();
    LogicLongCodec::decodeAsInts(&s, m_firstId);
    m_secondId = readOptionalLogicLong(s);
    return finishDecode();
}

void FriendlyChallengeFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void FriendlyChallengeFailedMessage::clearFields()
{
    // A message whose reason was never set is encoded with -1, not 0.
    m_reason = -1;
    m_firstId = LogicLong();
    m_secondId.reset();
}
