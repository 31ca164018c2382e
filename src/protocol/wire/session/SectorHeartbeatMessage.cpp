#include "protocol/wire/session/SectorHeartbeatMessage.h"

SectorHeartbeatMessage::SectorHeartbeatMessage() : QuillonMessage(0)
{
    clearFields();
}

SectorHeartbeatMessage::~SectorHeartbeatMessage() = default;

bool SectorHeartbeatMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_turn);
    s.writeVInt(m_checksum);
    writeWireTail(s, m_commandTail);
    return true;
}

MessageDecodeResult SectorHeartbeatMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_turn = s.readVInt();
    m_checksum = s.readVInt();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void SectorHeartbeatMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SectorHeartbeatMessage::clearFields()
{
    m_turn = 0;
    m_checksum = 0;
    m_commandTail.reset();
}
