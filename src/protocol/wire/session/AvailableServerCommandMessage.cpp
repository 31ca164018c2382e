/*
 * Carries exactly one command, which the message owns. encode refuses to run without one, and
 * decode accepts only a command that was read whole and is of a server type.
 */
#include "protocol/wire/session/AvailableServerCommandMessage.h"

#include "logic/commands/LogicCommand.h"

AvailableServerCommandMessage::AvailableServerCommandMessage() : QuillonMessage(0)
{
    clearFields();
}

AvailableServerCommandMessage::~AvailableServerCommandMessage() = default;

bool AvailableServerCommandMessage::encode()
{
    // Tested before the stream is touched, so a refused encode writes nothing.
    if (m_command == nullptr) {
        return false;
    }
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    m_command->encode(s);
    return true;
}

MessageDecodeResult AvailableServerCommandMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    const MessageDecodeResult result = readWireCommand(s, WireCommandTypes{false, true}, m_command);
    // The command is used only after Ok; any other result goes back to the caller unchanged,
    // without finishDecode.
    if (result != MessageDecodeResult::Ok) {
        return result;
    }
    // A battle or home type read whole is no server command either: the
    // message is refused rather than handed on without one.
    if (!LogicCommand::isServerType(m_command->getType())) {
        // Dropping the command keeps takeCommand from handing out one that was refused.
        m_command.reset();
        return MessageDecodeResult::BadValue;
    }
    return finishDecode();
}

void AvailableServerCommandMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvailableServerCommandMessage::clearFields()
{
    m_command.reset();
}
