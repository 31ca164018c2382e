#include "protocol/wire/session/HomeLogicStoppedMessage.h"

HomeLogicStoppedMessage::HomeLogicStoppedMessage() : QuillonMessage(0)
{
    clearFields();
}

HomeLogicStoppedMessage::~HomeLogicStoppedMessage() = default;

bool HomeLogicStoppedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_tick);
    s.writeVInt(m_checksum);
    // Without a tail the message still says so: no commands: count 0.
    static const WireBytes none = std::vector<uint8_t>{0x00};
    writeWireTail(s, m_commandTail.has_value() && !m_commandTail->empty() ? m_commandTail : none);
    return true;
}

MessageDecodeResult HomeLogicStoppedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_tick = s.readVInt();
    m_checksum = s.readVInt();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void HomeLogicStoppedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void HomeLogicStoppedMessage::clearFields()
{
    m_tick = 0;
    m_checksum = 0;
    m_commandTail.reset();
}
