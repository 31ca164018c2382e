#include "protocol/session/CommandSubmission.h"

#include "protocol/session/SessionServices.h"
#include "protocol/session/TurnSync.h"

namespace Zenthar {

int32_t reserveCommand(CommandSendRequest* request) { return turnSync().reserveCommand(request); }
int32_t attachCommandPayload(CommandSendRequest* request) { return turnSync().attachCommandPayload(request); }
int32_t addCommand(LogicEncodedCommand* command) { return turnSync().addCommand(command); }
void sendGoHome() { turnSync().sendGoHome(); }
void sendHomeLogicStopped() { turnSync().sendHomeLogicStopped(); }

int32_t secondsToTicks(int32_t seconds)
{
    return static_cast<int32_t>(static_cast<int64_t>(seconds) * 1000 / 16);
}

} // namespace Zenthar
