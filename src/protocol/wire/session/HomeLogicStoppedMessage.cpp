/*
 * Writes and reads a tick, a checksum and a command list, after the base class part. Both numbers
 * use the variable-length int form, and the list comes last. Problems in the list are reported
 * through Debugger.
 */
#include "protocol/wire/session/HomeLogicStoppedMessage.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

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
    writeWireCommandList(s, m_commands);
    return true;
}

MessageDecodeResult HomeLogicStoppedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_tick = s.readVInt();
    m_checksum = s.readVInt();
    // The list reader fills m_commands and also tells how it ended. Two endings are reported
    // below: a refused count, with the number shown, and a stop at a command. Neither branch
    // returns, so the method's result still comes from finishDecode().
    const WireCommandListRead list = readWireCommandList(s, MAX_COMMANDS, m_commands);
    if (list.end == WireCommandListEnd::CountRefused) {
        Debugger::error(String::format("HomeLogicStoppedMessage::decode() command count is invalid (%d)", list.count));
    } else if (list.end == WireCommandListEnd::StoppedAtCommand) {
        Debugger::error("HomeLogicStoppedMessage::decode() error decoding a command");
    }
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
    m_commands.reset();
}
