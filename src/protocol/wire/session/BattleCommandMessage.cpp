/*
 * Carries a tick followed by one owned command. encode returns false before writing anything if
 * there is no command.
 */
#include "protocol/wire/session/BattleCommandMessage.h"

BattleCommandMessage::BattleCommandMessage() : QuillonMessage(0)
{
    clearFields();
}

BattleCommandMessage::~BattleCommandMessage() = default;

bool BattleCommandMessage::encode()
{
    if (m_command == nullptr) {
        return false;
    }
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_tick);
    m_command->encode(s);
    return true;
}

MessageDecodeResult BattleCommandMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_tick = s.readVInt();
    const MessageDecodeResult result = readWireCommand(s, WireCommandTypes{true, true}, m_command);
    // finishDecode runs only when the command was read; otherwise the command's own error is
    // returned. By then m_tick already holds the new tick.
    return result != MessageDecodeResult::Ok ? result : finishDecode();
}

void BattleCommandMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void BattleCommandMessage::clearFields()
{
    m_tick = 0;
    m_command.reset();
}
