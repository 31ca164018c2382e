#pragma once

#include "battle/components/ComponentBlocks.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <cstdint>

class b2Body;

namespace kv {

// Grows its owner on touch (shoving what is near, holding, shrinking back
// and paying with damage) or in steps over time (then flying and homing).
// Also the query callback through which the shove finds the bodies near it.
class CompScaler : public ComponentBlocks<Component, 19, 5, 8>, public b2QueryCallback {
public:
    enum Word {
        FLAGS = 0,
        SCALE_VALUE = 1,
        PUSH_STRENGTH = 2,
        GROW_SIZE = 3,
        GROW_RATE = 4,
        SHRINK_RATE = 5,
        HOLD_RATE = 6,
        SCALE_MODE = 7,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_ANY_TOUCH = 1u << 1;
    enum Phase { IDLE = 0, GROWING = 1, SHRINKING = 2, HOLDING = 3 };
    static constexpr int32_t MODE_TOUCH = 0;
    static constexpr int32_t MODE_STEPPED = 1;
    // Set on the owner while it grows or shrinks (a sticky will not latch on).
    static constexpr uint32_t OWNER_SCALING = 0x400;

    CompScaler(GameObject* owner, bool withDefaults);
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;
    bool ReportFixture(b2Fixture* fixture) override;

    // The overshooting grow ease at a progress (16.16): 0 at 0, 1.0 at
    // 65525 and beyond 1.0 between.
    static int32_t growEase(int32_t progress);
    // The ease-in-out size from start (progress 0) to target (progress 1.0).
    static int32_t shrinkEase(int32_t progress, int32_t start, int32_t target);

    struct State {
        int32_t speed = 0;
        int32_t progress = 0;
        int32_t currentSize = 0;
        int32_t startSize = 0;
        int32_t targetSize = 0;
        int32_t growLevel = 0;
        int32_t state = 0; // 0 idle, 1 growing, 2 shrinking, 3 holding
        int32_t touchCountdown = 0;
        int32_t tickCount = 0;
        int32_t shoveRadius = 0;
        int32_t shoveCentre[2] = {0, 0};
    };
    const State& state() const { return m_state; }

private:
    void stepGrowth(Match* match, b2Body* body);
    void grow(Match* match, b2Body* body);
    void shrink(Match* match, b2Body* body);
    void hold(Match* match);
    void setMood(Match* match, float mood);
    void setCompanionEnabled(Match* match, int type, bool on);
    void applySize(Match* match, int32_t size);
    void shove(Match* match, b2Body* body);

    State m_state;
};

} // namespace kv
