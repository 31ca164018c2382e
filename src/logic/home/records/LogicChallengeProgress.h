#pragma once

#include "logic/LogicArrayList.h"

#include <cstdint>

class LogicChallengePools;
class LogicHome;

// The single-player challenge the player is on: its wins and claimed tiers,
// the recent challenges, the card weight bonuses, the drawn pools and the
// tries. The record has no saved form: a rebuilt home starts it afresh.
class LogicChallengeProgress {
public:
    static constexpr int32_t RECENT_COUNT = 4;

    LogicChallengeProgress();
    ~LogicChallengeProgress();
    LogicChallengeProgress(const LogicChallengeProgress&) = delete;
    LogicChallengeProgress& operator=(const LogicChallengeProgress&) = delete;

    // Frees the lists and the pools; back to the initial values.
    void destroy();

    int32_t getProgress(int32_t index) const { return m_progress.get(index) & 0xFFFFFF; }
    int32_t getClaimedTiers(int32_t index) const { return static_cast<int32_t>(static_cast<uint32_t>(m_progress.get(index)) >> 24); }
    void addProgress(LogicHome* home, int32_t index, int32_t n);
    void addClaimedTiers(int32_t index, int32_t n);
    void addTries(int32_t n);
    void setBlockedState(int32_t value) { m_blockedState = value; }
    int32_t getBlockedState() const { return m_blockedState; }
    // 0 free to start, 1 a tier reward still to claim, 2 blocked.
    int32_t getStartBlocker() const;
    void startPendingChallenge(LogicHome* home);

    int32_t getCurrentChallenge() const { return m_currentChallenge; }
    int32_t getPendingChallenge() const { return m_pendingChallenge; }
    void setPendingChallenge(int32_t id) { m_pendingChallenge = id; }
    int32_t getPoolSeed() const { return m_poolSeed; }
    void setPoolSeed(int32_t seed) { m_poolSeed = seed; }
    int32_t getTries() const { return m_tries; }
    int32_t getMaxTries() const { return m_maxTries; }
    int32_t getTriesArg() const { return m_triesArg; }
    int32_t getArena() const { return m_arena; }
    const LogicArrayList<int32_t>& getRecentChallenges() const { return m_recentChallenges; }
    // Words of unit << 16 | bonus weight.
    LogicArrayList<int32_t>& getWeightBonuses() { return m_weightBonuses; }
    const LogicChallengePools* getPools() const { return m_pPools; }

private:
    void init();

    LogicArrayList<int32_t> m_progress;
    LogicArrayList<int32_t> m_recentChallenges;
    LogicArrayList<int32_t> m_weightBonuses;
    LogicChallengePools* m_pPools;
    int32_t m_blockedState;
    int32_t m_currentChallenge;
    int32_t m_pendingChallenge;
    int32_t m_reserved0;
    int32_t m_reserved1;
    int32_t m_poolSeed;
    int32_t m_reserved2;
    int32_t m_tries;
    int32_t m_maxTries;
    int32_t m_triesArg;
    int32_t m_arena;
};
