/*
 * Stands in for the feature services by logging a warning about what is dropped. Lists are
 * reported once, from their count call, while the overrides for their rows are empty, so a list of
 * 200 entries gives one line and not 200.
 */
#include "protocol/session/ServiceHandlers.h"

#include "foundation/text/String.h"
#include "protocol/session/SessionServices.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace Zenthar {

ServiceHandlers::~ServiceHandlers() = default;

// Has an empty body instead of being pure, so a handler with no per-frame work need not override
// it.
void ServiceHandlers::onFrameUpdate(int32_t) {}

void DroppingServiceHandlers::onServiceMessage(QuillonMessage& message)
{
    logText(SessionLogLevel::Warning,
            String::format("No service handles message type %d; dropped", message.getMessageType()));
}

void DroppingServiceHandlers::onAllianceStreamCount(int32_t count)
{
    logText(SessionLogLevel::Warning, String::format("No clan service; %d stream entries dropped", count));
}

void DroppingServiceHandlers::onRankingListCount(int32_t messageType, int32_t count, int32_t)
{
    logText(SessionLogLevel::Warning,
            String::format("No leaderboard service; list %d with %d entries dropped", messageType, count));
}

void DroppingServiceHandlers::onAvatarStreamComplete()
{
    logText(SessionLogLevel::Warning, String("No avatar service; personal stream dropped"));
}

} // namespace Zenthar
