/*
 * Wraps a join command as a message: the payload after the base part is whatever the command
 * itself encodes. The message owns the command, which comes from setCommand or decode and leaves
 * through takeCommand.
 */
#include "protocol/wire/clan/AllianceJoinOkMessage.h"

#include "logic/commands/server/LogicJoinAllianceCommand.h"

AllianceJoinOkMessage::AllianceJoinOkMessage() : QuillonMessage(0) {}

AllianceJoinOkMessage::~AllianceJoinOkMessage() = default;

bool AllianceJoinOkMessage::encode()
{
    // Tested before the base encode, so a refused message has written nothing to the stream.
    if (m_command == nullptr) {
        return false;
    }
    QuillonMessage::encode();
    m_command->encode(getByteStream());
    return true;
}

MessageDecodeResult AllianceJoinOkMessage::decode()
{
    QuillonMessage::decode();
    // A fresh command replaces and frees the one held before.
    m_command = std::make_unique<LogicJoinAllianceCommand>();
    m_command->decode(getByteStream());
    return finishDecode();
}

void AllianceJoinOkMessage::destruct()
{
    m_command.reset();
    QuillonMessage::destruct();
}

void AllianceJoinOkMessage::setCommand(std::unique_ptr<LogicJoinAllianceCommand> value)
{
    m_command = std::move(value);
}

std::unique_ptr<LogicJoinAllianceCommand> AllianceJoinOkMessage::takeCommand()
{
    return std::move(m_command);
}
