/*
 * Serializes five integers with writeInt, in numbered order, and reads them back the same way.
 */
#include "protocol/wire/social/SearchAvatarsMessage.h"

SearchAvatarsMessage::SearchAvatarsMessage() : QuillonMessage(0)
{
    clearFields();
}

SearchAvatarsMessage::~SearchAvatarsMessage() = default;

bool SearchAvatarsMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Fixed-size ints rather than VInts: at 4 bytes each, the five take 20 bytes whatever their
    // values.
    s.writeInt(m_value1);
    s.writeInt(m_value2);
    s.writeInt(m_value3);
    s.writeInt(m_value4);
    s.writeInt(m_value5);
    return true;
}

MessageDecodeResult SearchAvatarsMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value1 = s.readInt();
    m_value2 = s.readInt();
    m_value3 = s.readInt();
    m_value4 = s.readInt();
    m_value5 = s.readInt();
    return finishDecode();
}

void SearchAvatarsMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SearchAvatarsMessage::clearFields()
{
    // A value added to the message must be cleared here too, or it would start indeterminate.
    m_value1 = 0;
    m_value2 = 0;
    m_value3 = 0;
    m_value4 = 0;
    m_value5 = 0;
}
