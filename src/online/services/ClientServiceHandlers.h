#pragma once

#include "protocol/session/ServiceHandlers.h"

namespace th {

// The session's seam for feature messages: routes each to its service's
// handler. Install it with Zenthar::setServices before the session starts.
class ClientServiceHandlers : public Zenthar::ServiceHandlers {
public:
    void onServiceMessage(QuillonMessage& message) override;
    void onLoggedIn(const LogicLong& accountId) override;
    void onSessionStopped() override;
    void onFrameUpdate(int32_t flags) override;
    void onAllianceStreamCount(int32_t count) override;
    void onAllianceStreamEntry(const StreamEntry& entry) override;
    void onRankingListCount(int32_t messageType, int32_t count, int32_t extra) override;
    void onRankingEntry(int32_t messageType, const RankingEntry& entry) override;
    void onAvatarStreamCount(int32_t entryType, int32_t count) override;
    // Own battle reports feed the activity log.
    void onBattleLogEntry(const AvatarStreamEntry& entry) override;
    void onAvatarStreamEntry(const AvatarStreamEntry& entry) override;
    void onAvatarStreamComplete() override;
};

} // namespace th
