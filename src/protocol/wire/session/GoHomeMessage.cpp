/*
 * Writes and reads a message made of the base class part, one boolean and one int. encode() and
 * decode() must keep the same order, because the stream carries no field names to match them by.
 */
#include "protocol/wire/session/GoHomeMessage.h"

GoHomeMessage::GoHomeMessage() : QuillonMessage(0)
{
    clearFields();
}

GoHomeMessage::~GoHomeMessage() = default;

bool GoHomeMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_flag);
    s.writeInt(m_value);
    return true;
}

MessageDecodeResult GoHomeMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_flag = s.readBoolean();
    m_value = s.readInt();
    return finishDecode();
}

void GoHomeMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void GoHomeMessage::clearFields()
{
    m_flag = false;
    m_value = 0;
}
