#pragma once

#include <cstdint>

class LogicTimer;

// One chest of a home: its kind, type, arena level, boost, unlock timer and
// origin. Only the part the chest calculations of the static data read.
class LogicChest {
public:
    LogicChest();
    LogicChest(int32_t dataId, int32_t type, int32_t level);
    ~LogicChest();
    LogicChest(const LogicChest&) = delete;
    LogicChest& operator=(const LogicChest&) = delete;

    // Deletes the timer; back to the initial values.
    void destruct();

    int32_t getDataId() const { return m_dataId; }
    bool isValid() const { return m_dataId != -1; }
    int32_t getType() const { return m_type; }
    int32_t getLevel() const { return m_level; }
    int32_t getBoost() const { return m_boost; }
    void setBoost(int32_t boost) { m_boost = boost; }
    int32_t getCrownCount() const { return m_crownCount; }
    void setCrownCount(int32_t count) { m_crownCount = count; }
    int32_t getSurvivalGroup() const { return m_survivalGroup; }
    bool isSurvival() const { return m_survival; }
    void setSurvival(bool survival, int32_t group);
    bool hasRank() const { return m_hasRank; }
    void setRank(int32_t rank);
    bool isUnlocked() const { return m_unlocked; }
    void setUnlocked(bool unlocked) { m_unlocked = unlocked; }
    // Whether the change was handed to the home's change listener.
    bool isReported() const { return m_reported; }
    void setReported(bool reported) { m_reported = reported; }

    bool isUnlocking() const { return m_pUnlockTimer != nullptr; }
    // Starts a running unlock timer of seconds (replacing any held one).
    void startTimer(int32_t seconds, int32_t timestamp);
    // 0 without a timer.
    int32_t getRemainingUnlockSeconds() const;
    // The full unlock time of a battle chest of this type and boost.
    int32_t getUnlockSeconds() const;

private:
    int32_t m_dataId;
    int32_t m_level;
    int32_t m_type;
    LogicTimer* m_pUnlockTimer;
    int32_t m_rank;
    int32_t m_crownCount;
    int32_t m_survivalGroup;
    int32_t m_boost;
    bool m_reported;
    bool m_unlocked;
    bool m_hasRank;
    bool m_survival;
};
