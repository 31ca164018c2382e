/*
 * Sends one integer after the base part and reads it back in the same place. The value is passed
 * on as read, without a range check, so a user of it has to do its own.
 */
#include "protocol/wire/session/ShutdownStartedMessage.h"

ShutdownStartedMessage::ShutdownStartedMessage() : QuillonMessage(0)
{
    clearFields();
}

ShutdownStartedMessage::~ShutdownStartedMessage() = default;

bool ShutdownStartedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value);
    return true;
}

MessageDecodeResult ShutdownStartedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value = s.readVInt();
    return finishDecode();
}

void ShutdownStartedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ShutdownStartedMessage::clearFields()
{
    m_value = 0;
}
