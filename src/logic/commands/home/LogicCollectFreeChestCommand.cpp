/*
 * Passes false for crownChest to the shared LogicHomeChestCollection::collect, which then works on
 * the free chest, and returns its code unchanged; having no fields, the command encodes and
 * decodes just the base part.
 */
#include "logic/commands/home/LogicCollectFreeChestCommand.h"

#include "logic/commands/home/LogicHomeChestCollection.h"
#include "codec/ByteStream.h"

LogicCollectFreeChestCommand::LogicCollectFreeChestCommand() = default;

LogicCollectFreeChestCommand::~LogicCollectFreeChestCommand() = default;

void LogicCollectFreeChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicCollectFreeChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    return LogicHomeChestCollection::collect(level, mode, false);
}

void LogicCollectFreeChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicCollectFreeChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
