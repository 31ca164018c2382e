/*
 * Carries an account id in two halves, a checksum and a tick, then a flag that says whether a
 * command follows. The message owns the command, and both encode and decode work without one.
 */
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
    // The flag is written even without a command, so the reader knows whether to go on.
    s.writeBoolean(m_command != nullptr);
    if (m_command != nullptr) {
        m_command->encode(s);
    }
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
    // Drops a command from an earlier decode, which would otherwise survive when this payload has
    // none.
    m_command.reset();
    // A payload may also stop right after the tick, which counts as no command. The tests run left
    // to right, so the flag is read only from a stream that still has data and no error.
    if (!s.hasReadError() && !s.isAtEnd() && s.readBoolean()) {
        const MessageDecodeResult result = readWireCommand(s, WireCommandTypes{true, false}, m_command);
        if (result != MessageDecodeResult::Ok) {
            // Returns the command reader's own result, so the caller learns why the command was
            // refused.
            return result;
        }
    }
    return finishDecode();
}

void SectorCommandMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SectorCommandMessage::setCommand(WireCommand command)
{
    if (command.get() == m_command.get()) {
        // Already ours: the second owner must not free it.
        static_cast<void>(command.release());
        return;
    }
    m_command = std::move(command);
}

WireCommand SectorCommandMessage::takeCommand()
{
    return std::move(m_command);
}

void SectorCommandMessage::clearFields()
{
    m_accountIdHigh = 0;
    m_accountIdLow = 0;
    m_checksum = 0;
    m_tick = 0;
    m_command.reset();
}
