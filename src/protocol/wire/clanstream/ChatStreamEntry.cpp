/*
 * Carries one chat text behind the common StreamEntry fields, in the same order for writing and
 * reading. The text is owned by the entry from decode or setMessage until it is replaced, taken or
 * cleared.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"

ChatStreamEntry::ChatStreamEntry()
{
    clearFields();
}

ChatStreamEntry::~ChatStreamEntry() = default;

void ChatStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeString(m_message.get());
}

void ChatStreamEntry::decode(ByteStream& stream)
{
    // The base fields come first in the stream, so they must be consumed before the text.
    StreamEntry::decode(stream);
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
}

void ChatStreamEntry::destruct()
{
    clearFields();
    StreamEntry::destruct();
}

void ChatStreamEntry::clearFields()
{
    m_message.reset();
}

void ChatStreamEntry::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> ChatStreamEntry::takeMessage()
{
    return std::move(m_message);
}
