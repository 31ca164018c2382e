#include "protocol/session/CommandSubmission.h"

#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "codec/ByteStream.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/TurnSync.h"

namespace Zenthar {

int32_t reserveCommand(CommandSendRequest* request) { return turnSync().reserveCommand(request); }
int32_t attachCommandPayload(CommandSendRequest* request) { return turnSync().attachCommandPayload(request); }
bool cancelReservedCommand() { return turnSync().cancelReservedCommand(); }
int32_t addCommand(LogicEncodedCommand* command) { return turnSync().addCommand(command); }
void sendGoHome() { turnSync().sendGoHome(); }
void sendHomeLogicStopped() { turnSync().sendHomeLogicStopped(); }

int32_t sendCommandRequest(LogicCommand& command, const char* logPrefix)
{
    // The payload goes in before the record is queued, so no queued record
    // ever lacks it (and a refused one is gone before anything else).
    LogicLong executor;
    executor.setInt64(getAccountId());
    command.setExecutorAccountId(executor);
    ByteStream payload(64);
    command.encode(payload);
    auto record = std::make_unique<LogicEncodedCommand>();
    record->setType(command.getCommandType());
    record->setPayload(payload.getByteArray(), payload.getOffset());
    const int32_t result = addCommand(record.release());
    if (result != 0)
        logText(SessionLogLevel::Print, String(logPrefix != nullptr ? logPrefix : "") +
                                            String::format("CommandSend: Realtime Rejected (%d)", result));
    return result;
}

int32_t secondsToTicks(int32_t seconds)
{
    return static_cast<int32_t>(static_cast<int64_t>(seconds) * 1000 / 16);
}

} // namespace Zenthar
