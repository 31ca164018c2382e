/*
 * Moves a single count to and from the stream, after the base class part. Both sides use the plain
 * int calls, so a change of encoding on one side needs the same change on the other.
 */
#include "protocol/wire/replay/InboxCountMessage.h"

InboxCountMessage::InboxCountMessage() : QuillonMessage(0)
{
    clearFields();
}

InboxCountMessage::~InboxCountMessage() = default;

bool InboxCountMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_count);
    return true;
}

MessageDecodeResult InboxCountMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_count = s.readInt();
    return finishDecode();
}

void InboxCountMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void InboxCountMessage::clearFields()
{
    m_count = 0;
}
