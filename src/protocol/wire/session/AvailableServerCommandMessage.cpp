#include "protocol/wire/session/AvailableServerCommandMessage.h"

AvailableServerCommandMessage::AvailableServerCommandMessage() : QuillonMessage(0)
{
    clearFields();
}

AvailableServerCommandMessage::~AvailableServerCommandMessage() = default;

bool AvailableServerCommandMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeWireTail(s, m_commandTail);
    return true;
}

MessageDecodeResult AvailableServerCommandMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void AvailableServerCommandMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvailableServerCommandMessage::clearFields()
{
    m_commandTail.reset();
}
