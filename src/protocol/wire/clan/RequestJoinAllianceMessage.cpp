/*
 * Sends a clan id, a text and a plain int, in that order after the base class part, and reads them
 * back the same way. The message owns the text from setMessage or decode until it is taken,
 * replaced or cleared.
 */
#include "foundation/text/String.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/RequestJoinAllianceMessage.h"

RequestJoinAllianceMessage::RequestJoinAllianceMessage() : QuillonMessage(0)
{
    clearFields();
}

RequestJoinAllianceMessage::~RequestJoinAllianceMessage() = default;

bool RequestJoinAllianceMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_allianceId);
    // get lends the string to the stream without giving up ownership, and passes null when no text
    // was set.
    s.writeString(m_message.get());
    s.writeInt(m_joinValue);
    return true;
}

MessageDecodeResult RequestJoinAllianceMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_allianceId);
    // Uses the general string limit, where CreateAllianceMessage has smaller limits of its own for
    // the clan name and description.
    m_message.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_joinValue = s.readInt();
    return finishDecode();
}

void RequestJoinAllianceMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void RequestJoinAllianceMessage::clearFields()
{
    m_allianceId = LogicLong();
    m_message.reset();
    m_joinValue = 0;
}

void RequestJoinAllianceMessage::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> RequestJoinAllianceMessage::takeMessage()
{
    return std::move(m_message);
}
