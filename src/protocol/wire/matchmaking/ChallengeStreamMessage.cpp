/*
 * Carries one owned string after the QuillonMessage part; encode() and decode() follow the same
 * order, so a change to one needs the same change in the other.
 */
#include "foundation/text/String.h"
#include "protocol/wire/matchmaking/ChallengeStreamMessage.h"

ChallengeStreamMessage::ChallengeStreamMessage() : QuillonMessage(0)
{
    clearFields();
}

ChallengeStreamMessage::~ChallengeStreamMessage() = default;

bool ChallengeStreamMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeString(m_message.get());
    return true;
}

MessageDecodeResult ChallengeStreamMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The message takes ownership of the string read and frees any earlier one; MAX_STRING_BYTES
    // is the limit handed to the reader.
    m_message.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void ChallengeStreamMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ChallengeStreamMessage::clearFields()
{
    m_message.reset();
}

void ChallengeStreamMessage::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> ChallengeStreamMessage::takeMessage()
{
    // Leaves m_message null, so a second take returns null unless the field was set again.
    return std::move(m_message);
}
