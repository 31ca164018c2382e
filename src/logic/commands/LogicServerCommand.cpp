/*
 * Adds a server command id, -1 until set, to the base command; it goes on the wire ahead of the
 * base fields, so encode and decode must keep that same order.
 */
#include "logic/commands/LogicServerCommand.h"

#include "codec/ByteStream.h"

LogicServerCommand::LogicServerCommand() : m_serverCommandId(-1) {}

LogicServerCommand::~LogicServerCommand() = default;

void LogicServerCommand::destruct()
{
    m_serverCommandId = -1;
    LogicCommand::destruct();
}

void LogicServerCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_serverCommandId);
    LogicCommand::encode(encoder);
}

void LogicServerCommand::decode(ByteStream& stream)
{
    m_serverCommandId = stream.readVInt();
    LogicCommand::decode(stream);
}

bool LogicServerCommand::getServerFlag() const
{
    return false;
}
