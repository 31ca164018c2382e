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
    // Without a tail the message still says so: no commands: count 0 and no debug bytes.
    static const WireBytes none = std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    writeWireTail(s, m_commandTail.has_value() && !m_commandTail->empty() ? m_commandTail : none);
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
