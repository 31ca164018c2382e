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
    // The state bytes can only follow a count, so they bring one (0) along.
    if (!m_commands.isNull() || m_stateBytes.has_value()) {
        writeWireCommandList(s, m_commands);
    }
    if (m_stateBytes.has_value()) {
        writeWireBytes(s, m_stateBytes);
    }
    return true;
}

MessageDecodeResult SectorHeartbeatMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_turn = s.readVInt();
    m_checksum = s.readVInt();
    m_commands.reset();
    m_stateBytes.reset();
    if (s.hasReadError() || s.isAtEnd()) {
        return finishDecode();
    }
    // An oversized count or a broken command ends the message: what came
    // before stays, the state bytes are not read.
    if (readWireCommandList(s, MAX_COMMANDS, m_commands).end != WireCommandListEnd::Whole) {
        return finishDecode();
    }
    if (!s.isAtEnd()) {
        m_stateBytes = readWireBytes(s, s.getBytesLeft());
    }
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
    m_commands.reset();
    m_stateBytes.reset();
}
