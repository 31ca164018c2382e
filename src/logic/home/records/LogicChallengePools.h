#pragma once

#include <cstdint>

class LogicCardPool;
class LogicChallengeEventData;

// What a started challenge drew: its event and the two sides' card pools.
// Owns all three.
class LogicChallengePools {
public:
    LogicChallengePools(LogicChallengeEventData* event, LogicCardPool* pool0, LogicCardPool* pool1);
    ~LogicChallengePools();
    LogicChallengePools(const LogicChallengePools&) = delete;
    LogicChallengePools& operator=(const LogicChallengePools&) = delete;

    const LogicChallengeEventData* getEvent() const { return m_pEvent; }
    const LogicCardPool* getPool(int32_t side) const { return side == 0 ? m_pPool0 : side == 1 ? m_pPool1 : nullptr; }

private:
    LogicChallengeEventData* m_pEvent;
    LogicCardPool* m_pPool0;
    LogicCardPool* m_pPool1;
};
