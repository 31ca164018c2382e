#pragma once

// The values the reports share, process-wide and never persisted. Only the
// analytics sources include this.

#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsQuery.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace kv {

struct AnalyticsSharedValues {
    std::string firstLevelName;
    uint32_t tutorialStartTime = 0;
    uint32_t loginTime = 0;
    int32_t tutorialBattleLagCount = 0;
    int32_t lagCount = 0;
    int32_t battleLagCount = 0;
    uint32_t lastLagTime = 0;
    int32_t lagDisconnectCount = 0;
    int32_t outOfSyncDisconnectCount = 0;
    int32_t serverFullSyncCount = 0;
    int32_t clientFullSyncCount = 0;
    uint32_t lastServerFullSyncTime = 0;
    uint32_t lastClientFullSyncTime = 0;
    uint32_t continuationTime = 0;
    uint32_t lastActivationTime = 0;
    // The purchase in progress and why the player set out to buy gems.
    std::string purchasePrice;
    std::string purchaseCurrency;
    std::string purchaseItemName;
    std::string purchaseItemType;
    std::string purchaseItemId;
    std::string purchaseReason;
    // Opponent behaviour in the current online battle.
    int32_t lastOpponentSlingTick = -1;
    int32_t opponentSpamCount = 0;
    bool pushReportSent = false;
    // When each known disconnect cause last happened.
    uint32_t lastOutOfSyncDisconnectTime = 0;
    uint32_t lastLagDisconnectTime = 0;
    uint32_t lastForceCancelDisconnectTime = 0;
    uint32_t lastAccountSwitchedDisconnectTime = 0;
    uint32_t lastWipeProgressDisconnectTime = 0;
    uint32_t lastAnotherDeviceDisconnectTime = 0;
};

AnalyticsSharedValues& analyticsValues();
const AnalyticsQuery& analyticsQuery();

// Decimal texts.
std::string analyticsDecimal(int64_t value);
inline std::string analyticsUnsigned(int32_t value)
{
    return analyticsDecimal(static_cast<uint32_t>(value));
}
// True when a time stamp lies at most window milliseconds before now, by
// unsigned difference (so it holds across the clock's wrap). A stamp of 0
// was never set and is never recent, even while the clock itself is small.
inline bool analyticsStampWithin(uint32_t now, uint32_t stamp, uint32_t window)
{
    return stamp != 0 && static_cast<uint32_t>(now - stamp) <= window;
}

// Float seconds truncated toward zero, clamped to the int range.
inline int32_t analyticsWholeSeconds(float seconds)
{
    if (std::isnan(seconds)) {
        return 0;
    }
    if (seconds >= 2147483648.0f || seconds <= -2147483648.0f) {
        return seconds < 0.0f ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(seconds);
}
inline const char* analyticsYesNo(bool yes)
{
    return yes ? "Yes" : "No";
}

} // namespace kv
