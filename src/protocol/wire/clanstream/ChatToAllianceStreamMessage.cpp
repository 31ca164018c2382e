/*
 * Sends or receives a single chat text as a whole message, using the byte stream that the message
 * base provides. Both directions run the base step first and then handle the text, and decode
 * leaves the final verdict to finishDecode.
 */
#include "foundation/text/String.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"

ChatToAllianceStreamMessage::ChatToAllianceStreamMessage() : QuillonMessage(0)
{
    clearFields();
}

ChatToAllianceStreamMessage::~ChatToAllianceStreamMessage() = default;

bool ChatToAllianceStreamMessage::encode()
{
    ByteStream& s = getByteStream();
    // The base part has to precede the text, as decode consumes it first.
    QuillonMessage::encode();
    s.writeString(m_message.get());
    return true;
}

MessageDecodeResult ChatToAllianceStreamMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_message.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // The read calls return no status here, so the result comes from finishDecode once the text
    // has been read.
    return finishDecode();
}

void ChatToAllianceStreamMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ChatToAllianceStreamMessage::clearFields()
{
    m_message.reset();
}

void ChatToAllianceStreamMessage::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> ChatToAllianceStreamMessage::takeMessage()
{
    return std::move(m_message);
}
