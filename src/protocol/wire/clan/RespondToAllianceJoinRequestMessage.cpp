/*
 * Writes the answer to a join request as a stream entry id, a boolean and a text, and reads them
 * in the same order. As in the other messages, the base class part comes first and clearFields
 * serves both construction and destruct.
 */
#include "foundation/text/String.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/RespondToAllianceJoinRequestMessage.h"

RespondToAllianceJoinRequestMessage::RespondToAllianceJoinRequestMessage() : QuillonMessage(0)
{
    clearFields();
}

RespondToAllianceJoinRequestMessage::~RespondToAllianceJoinRequestMessage() = default;

bool RespondToAllianceJoinRequestMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_streamEntryId);
    s.writeBoolean(m_accept);
    s.writeString(m_text.get());
    return true;
}

MessageDecodeResult RespondToAllianceJoinRequestMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_streamEntryId);
    m_accept = s.readBoolean();
    // reset takes ownership of the string that readString returns and deletes the one held before.
    m_text.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void RespondToAllianceJoinRequestMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void RespondToAllianceJoinRequestMessage::clearFields()
{
    m_streamEntryId = LogicLong();
    // The answer starts as a refusal, so a message encoded without a call to setAccept carries
    // false.
    m_accept = false;
    m_text.reset();
}

void RespondToAllianceJoinRequestMessage::setText(std::unique_ptr<String> value)
{
    m_text = std::move(value);
}

std::unique_ptr<String> RespondToAllianceJoinRequestMessage::takeText()
{
    // The text is null afterwards, so encoding the message again would pass null to writeString.
    return std::move(m_text);
}
