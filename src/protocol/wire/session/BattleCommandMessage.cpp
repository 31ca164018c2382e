#include "protocol/wire/session/BattleCommandMessage.h"

BattleCommandMessage::BattleCommandMessage() : QuillonMessage(0)
{
    clearFields();
}

BattleCommandMessage::~BattleCommandMessage() = default;

bool BattleCommandMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_tick);
    writeWireTail(s, m_commandTail);
    return true;
}

MessageDecodeResult BattleCommandMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_tick = s.readVInt();
    m_commandTail = readWireTail(s);
    return finishDecode();
}

void BattleCommandMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void BattleCommandMessage::clearFields()
{
    m_tick = 0;
    m_commandTail.reset();
}
