#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// A side's leader: knock-back on hits and the face it shows.
class CompLeader : public ComponentBlocks<Component, 30, 5, 2> {
public:
    enum Word {
        FLAGS = 0,
        KNOCK_BACK = 1,
    };

    CompLeader(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;
    int32_t state() const { return m_state; }
    int32_t stateTick() const { return m_stateTick; }
    int32_t facing() const { return m_facing; }
    int32_t leaderDigit() const { return m_leaderDigit; }
    GameObject* face = nullptr;
    GameObject* eyes = nullptr;

private:
    int32_t m_state = 0; // 0 calm, 1 special animation, 2 hit
    int32_t m_stateTick = -1;
    int32_t m_facing = 0;
    int32_t m_leaderDigit = 0;
};

} // namespace kv
