#pragma once

#include <cstdint>

class AvatarStreamEntry;
class LogicLong;
class QuillonMessage;
class RankingEntry;
class StreamEntry;

namespace Zenthar {

// The client-service handlers (avatar and account, clans, matchmaking,
// leaderboards, replays, inbox, billing) as one seam: the dispatch hands each
// received message of those features here. The three list rows whose
// splitting the dispatch does itself arrive entry by entry; a null list
// arrives as an empty one.
class ServiceHandlers {
public:
    virtual ~ServiceHandlers();

    // Every feature message without list splitting of its own.
    virtual void onServiceMessage(QuillonMessage& message) = 0;
    // The login succeeded with this account (the billing store starts or refreshes).
    virtual void onLoggedIn(const LogicLong& accountId) = 0;
    // The session stopped without a full shutdown (the billing store is told).
    virtual void onSessionStopped() = 0;
    // Once per session update with its flags, after the connection update
    // of bit 1 (a completed purchase waiting to be sent goes out here).
    virtual void onFrameUpdate(int32_t flags);

    virtual void onAllianceStreamCount(int32_t count) = 0;
    virtual void onAllianceStreamEntry(const StreamEntry& entry) = 0;
    // messageType is the list message's; extra its timer field (global avatar and country lists) or 0.
    virtual void onRankingListCount(int32_t messageType, int32_t count, int32_t extra) = 0;
    virtual void onRankingEntry(int32_t messageType, const RankingEntry& entry) = 0;
    // Counts of entry types 7, 13 and 2 of a personal stream.
    virtual void onAvatarStreamCount(int32_t entryType, int32_t count) = 0;
    virtual void onBattleLogEntry(const AvatarStreamEntry& entry) = 0;
    virtual void onAvatarStreamEntry(const AvatarStreamEntry& entry) = 0;
    virtual void onAvatarStreamComplete() = 0;
};

// No feature services yet: every message is dropped with a report.
class DroppingServiceHandlers : public ServiceHandlers {
public:
    void onServiceMessage(QuillonMessage& message) override;
    void onLoggedIn(const LogicLong&) override {}
    void onSessionStopped() override {}
    void onAllianceStreamCount(int32_t count) override;
    void onAllianceStreamEntry(const StreamEntry&) override {}
    void onRankingListCount(int32_t messageType, int32_t count, int32_t extra) override;
    void onRankingEntry(int32_t, const RankingEntry&) override {}
    void onAvatarStreamCount(int32_t, int32_t) override {}
    void onBattleLogEntry(const AvatarStreamEntry&) override {}
    void onAvatarStreamEntry(const AvatarStreamEntry&) override {}
    void onAvatarStreamComplete() override;
};

} // namespace Zenthar
