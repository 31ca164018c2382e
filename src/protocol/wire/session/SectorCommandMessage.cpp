#include "protocol/wire/session/SectorCommandMessage.h"

SectorCommandMessage::SectorCommandMessage() : QuillonMessage(0)
{
    clearFields();
}

SectorCommandMessage::~SectorCommandMessage() = default;

bool SectorCommandMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_accountIdHigh);
    s.writeVInt(m_accountIdLow);
    s.writeVInt(m_checksum);
    s.writeVInt(m_tick);
    // Without a tail the message still says so: no command: the has-command flag alone, false.
    static const WireBytes none = std::vector<uint8_t>{0x00};
    writeWireTail(s, m_commandTail.has_value() && !m_commandTail->empty() ? m_commandTail : none);
    return true;
}

MessageDecodeResult SectorCommandMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_accountIdHigh = s.readVInt();
    m_accountIdLow = s.readVInt();
    m_checksum = s.readVInt();
    m_tick = s.readVInt();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void SectorCommandMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SectorCommandMessage::clearFields()
{
    m_accountIdHigh = 0;
    m_accountIdLow = 0;
    m_checksum = 0;
    m_tick = 0;
    m_commandTail.reset();
}
