/*
 * Checks that a home exists and that the level is a home level, then leaves the whole skip to the
 * home. It carries no data beyond the base fields.
 */
#include "logic/commands/home/LogicSkipTutorialCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicSkipTutorialCommand::LogicSkipTutorialCommand() = default;

LogicSkipTutorialCommand::~LogicSkipTutorialCommand() = default;

void LogicSkipTutorialCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicSkipTutorialCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    // Tested before the mode, so outside a home level the command fails with 2 even when it isn't
    // applied.
    if (!isHomeLevel(level)) {
        return 2;
    }
    if (isApplying(mode)) {
        home->skipTutorial();
    }
    return 0;
}

void LogicSkipTutorialCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicSkipTutorialCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
