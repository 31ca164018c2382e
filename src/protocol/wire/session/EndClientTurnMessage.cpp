#include "protocol/wire/session/EndClientTurnMessage.h"

EndClientTurnMessage::EndClientTurnMessage() : QuillonMessage(0)
{
    clearFields();
}

EndClientTurnMessage::~EndClientTurnMessage() = default;

bool EndClientTurnMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_tick);
    s.writeVInt(m_checksum);
    writeWireTail(s, m_commandTail);
    return true;
}

MessageDecodeResult EndClientTurnMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_tick = s.readVInt();
    m_checksum = s.readVInt();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void EndClientTurnMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void EndClientTurnMessage::clearFields()
{
    m_tick = 0;
    m_checksum = 0;
    m_commandTail.reset();
}
