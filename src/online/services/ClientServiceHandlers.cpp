/*
 * Routes what the session reports to the feature services. Typed messages are offered to one
 * service after another until one accepts, while stream and ranking callbacks go straight to the
 * service that handles them. Login, session stop and frame updates mainly drive the billing
 * manager, which is looked up afresh on each call because it may be null. The class keeps no state
 * of its own; the logged-in account id is stored in the client-service layer.
 */
#include "online/services/ClientServiceHandlers.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "online/services/ActivityLog.h"
#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "online/services/BillingManager.h"
#include "online/services/Binding.h"
#include "online/services/ClientServices.h"
#include "online/services/LeaderBoard.h"
#include "online/services/MatchMake.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace th {

void ClientServiceHandlers::onServiceMessage(QuillonMessage& message)
{
    // Each handler returns true when it has taken the message, and the short-circuit stops at the
    // first that does. A handler that returned true for a type it does not process would hide that
    // message from those after it, billing included.
    if (Alliance::handleMessage(message) || Avatar::handleMessage(message) || MatchMake::handleMessage(message) ||
        Binding::handleMessage(message) || DeviceLink::handleMessage(message) || ActivityLog::handleMessage(message))
        return;
    if (BillingManager* billing = getBillingManager(); billing != nullptr && billing->handleMessage(message))
        return;
    // Reached only when every handler declined, so an unknown type leaves a trace in the log and
    // is otherwise ignored.
    log(String::format("No service handles message type %d; dropped", message.getMessageType()).c_str());
}

void ClientServiceHandlers::onLoggedIn(const LogicLong& accountId)
{
    // The two words become one 64-bit id, high word first: words 1 and 5 give 4294967301.
    setOwnAvatarId(joinWords(accountId.higherInt, accountId.lowerInt));
    if (BillingManager* billing = getBillingManager())
        billing->onLogin(accountId.higherInt, accountId.lowerInt);
}

void ClientServiceHandlers::onSessionStopped()
{
    if (BillingManager* billing = getBillingManager())
        billing->stopStore();
}

void ClientServiceHandlers::onFrameUpdate(int32_t flags)
{
    constexpr int32_t kConnectionUpdate = 2;
    // Tests a single bit, so flags 2 and 3 both pass, while 1 returns before billing is touched.
    if ((flags & kConnectionUpdate) == 0)
        return;
    if (BillingManager* billing = getBillingManager())
        billing->sendPurchaseToServer();
}

void ClientServiceHandlers::onAllianceStreamCount(int32_t count) { Alliance::handleStreamCount(count); }
void ClientServiceHandlers::onAllianceStreamEntry(const StreamEntry& entry) { Alliance::handleStreamEntry(entry); }

void ClientServiceHandlers::onRankingListCount(int32_t messageType, int32_t count, int32_t extra)
{
    LeaderBoard::handleListCount(messageType, count, extra);
}

void ClientServiceHandlers::onRankingEntry(int32_t messageType, const RankingEntry& entry)
{
    LeaderBoard::handleEntry(messageType, entry);
}

void ClientServiceHandlers::onAvatarStreamCount(int32_t entryType, int32_t count)
{
    constexpr int32_t kBattleReport = 2;
    // Battle reports are announced twice: the activity log gets the count first, then the avatar
    // service gets it like any other entry type.
    if (entryType == kBattleReport)
        ActivityLog::onBattleReportCount(count);
    Avatar::handleStreamCount(entryType, count);
}

void ClientServiceHandlers::onAvatarStreamEntry(const AvatarStreamEntry& entry) { Avatar::handleStreamEntry(entry); }
void ClientServiceHandlers::onBattleLogEntry(const AvatarStreamEntry& entry) { ActivityLog::convertBattleReport(entry); }
void ClientServiceHandlers::onAvatarStreamComplete() { Avatar::handleStreamComplete(); }

} // namespace th
