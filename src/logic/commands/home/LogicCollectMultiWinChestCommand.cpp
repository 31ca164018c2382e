/*
 * Passes true for crownChest to the shared LogicHomeChestCollection::collect, which then works on
 * the star chest instead of the free one, and returns its code unchanged; encode and decode add
 * nothing to the base part.
 */
#include "logic/commands/home/LogicCollectMultiWinChestCommand.h"

#include "logic/commands/home/LogicHomeChestCollection.h"
#include "codec/ByteStream.h"

LogicCollectMultiWinChestCommand::LogicCollectMultiWinChestCommand() = default;

LogicCollectMultiWinChestCommand::~LogicCollectMultiWinChestCommand() = default;

void LogicCollectMultiWinChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicCollectMultiWinChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    return LogicHomeChestCollection::collect(level, mode, true);
}

void LogicCollectMultiWinChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicCollectMultiWinChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
