/*
 * Wraps a leave command as a message, leaving the payload after the base part to the command's own
 * encode and decode. The message owns the command until takeCommand hands it over or destruct
 * frees it.
 */
#include "protocol/wire/clan/AllianceLeaveOkMessage.h"

#include "logic/commands/server/LogicLeaveAllianceCommand.h"

AllianceLeaveOkMessage::AllianceLeaveOkMessage() : QuillonMessage(0) {}

AllianceLeaveOkMessage::~AllianceLeaveOkMessage() = default;

bool AllianceLeaveOkMessage::encode()
{
    // After takeCommand the pointer is null, so encoding the same message again ends here, before
    // any write.
    if (m_command == nullptr) {
        return false;
    }
    QuillonMessage::encode();
    m_command->encode(getByteStream());
    return true;
}

MessageDecodeResult AllianceLeaveOkMessage::decode()
{
    QuillonMessage::decode();
    m_command = std::make_unique<LogicLeaveAllianceCommand>();
    m_command->decode(getByteStream());
    return finishDecode();
}

void AllianceLeaveOkMessage::destruct()
{
    m_command.reset();
    QuillonMessage::destruct();
}

void AllianceLeaveOkMessage::setCommand(std::unique_ptr<LogicLeaveAllianceCommand> value)
{
    m_command = std::move(value);
}

std::unique_ptr<LogicLeaveAllianceCommand> AllianceLeaveOkMessage::takeCommand()
{
    return std::move(m_command);
}
