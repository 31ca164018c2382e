/*
 * Carries a tick, a checksum, a list of commands and a trailing block of debug bytes, in that
 * order. decode reads the debug bytes only when the command list came through whole.
 */
#include "protocol/wire/session/EndClientTurnMessage.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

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
    writeWireCommandList(s, m_commands);
    writeWireBytes(s, m_debugBytes);
    return true;
}

MessageDecodeResult EndClientTurnMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_tick = s.readVInt();
    m_checksum = s.readVInt();
    // Cleared up front because two of the paths below return before the bytes are read, and would
    // otherwise leave those of an earlier decode.
    m_debugBytes.reset();
    const WireCommandListRead list = readWireCommandList(s, MAX_COMMANDS, m_commands);
    switch (list.end) {
    case WireCommandListEnd::CountRefused:
        Debugger::error(String::format("EndClientTurnMessage::decode() command count is invalid (%d)", list.count));
        return finishDecode();
    case WireCommandListEnd::StoppedAtCommand:
        Debugger::error("EndClientTurnMessage::decode() error decoding a command");
        // The stream stopped inside the list, so what follows cannot be taken for the start of the
        // debug bytes.
        return finishDecode();
    case WireCommandListEnd::Whole:
        break;
    }
    // The limit is taken after the list is read, so it covers only what remains of the payload.
    m_debugBytes = readWireBytes(s, s.getBytesLeft());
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
    m_commands.reset();
    m_debugBytes.reset();
}
