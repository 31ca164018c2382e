/*
 * Fallback answers for command submission: each call refuses with a fixed code, and addCommand
 * still frees the command it was given.
 */
#include "protocol/session/TurnSync.h"

#include "logic/commands/LogicEncodedCommand.h"

namespace Zenthar {

TurnSync::~TurnSync() = default;

int32_t TurnSync::reserveCommand(CommandSendRequest*)
{
    return 2;
}

int32_t TurnSync::attachCommandPayload(CommandSendRequest*)
{
    return 6;
}

int32_t TurnSync::addCommand(LogicEncodedCommand* command)
{
    delete command;
    return 2;
}

} // namespace Zenthar
