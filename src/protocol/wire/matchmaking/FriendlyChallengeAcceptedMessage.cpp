/*
 * Carries one required id and one optional id after the QuillonMessage part, in the same order for
 * writing and reading.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"

FriendlyChallengeAcceptedMessage::FriendlyChallengeAcceptedMessage() : QuillonMessage(0)
{
    clearFields();
}

FriendlyChallengeAcceptedMessage::~FriendlyChallengeAcceptedMessage() = default;

bool FriendlyChallengeAcceptedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_firstId);
    // The second id may be absent, so it needs the helper paired with readOptionalLogicLong(); a
    // plain writeLogicLong() would not match the read side.
    writeOptionalLogicLong(s, m_secondId);
    return true;
}

MessageDecodeResult FriendlyChallengeAcceptedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_firstId);
    m_secondId = readOptionalLogicLong(s);
    return finishDecode();
}

void FriendlyChallengeAcceptedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void FriendlyChallengeAcceptedMessage::clearFields()
{
    m_firstId = LogicLong();
    // Empty means no second id, which is different from holding a default LogicLong.
    m_secondId.reset();
}
