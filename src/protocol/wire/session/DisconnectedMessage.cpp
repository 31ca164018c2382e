/*
 * Moves a single reason number to and from the stream, after the base class part. The number is
 * not checked against a known set, so code that reads it must cope with values it does not know.
 */
#include "protocol/wire/session/DisconnectedMessage.h"

DisconnectedMessage::DisconnectedMessage() : QuillonMessage(0)
{
    clearFields();
}

DisconnectedMessage::~DisconnectedMessage() = default;

bool DisconnectedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_reason);
    return true;
}

MessageDecodeResult DisconnectedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_reason = s.readVInt();
    return finishDecode();
}

void DisconnectedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void DisconnectedMessage::clearFields()
{
    m_reason = 0;
}
