#pragma once

// Battle effects written down with the match tick they came on, for tests.

#include "battle/match/BattleEffects.h"
#include "battle/match/Match.h"

#include <vector>

namespace battletest {

class RecordingBattleEffects : public kv::BattleEffects {
public:
    struct Entry {
        int kind;  // one of Kind
        int value;
        int tick;
    };
    enum Kind { SFX, STOP, SPAWN_SOUND, SHAKE, FLASH, HAPTIC };

    explicit RecordingBattleEffects(const kv::Match* match = nullptr) : m_match(match) {}

    int32_t playSfx(int sound, float) override
    {
        add(SFX, sound);
        return sound;
    }
    void stopSfx(int32_t handle) override { add(STOP, handle); }
    void playUnitSpawnSound(int unitType) override { add(SPAWN_SOUND, unitType); }
    void shakeCamera(float strength) override { add(SHAKE, static_cast<int>(strength)); }
    void flashScreen(float strength) override { add(FLASH, static_cast<int>(strength * 100.0f)); }
    void hapticHeavy() override { add(HAPTIC, 0); }

    // Ticks on which an entry of that kind and value came.
    std::vector<int> ticksOf(int kind, int value) const
    {
        std::vector<int> out;
        for (const Entry& e : entries) {
            if (e.kind == kind && e.value == value) {
                out.push_back(e.tick);
            }
        }
        return out;
    }

    std::vector<Entry> entries;

private:
    void add(int kind, int value) { entries.push_back({kind, value, m_match != nullptr ? m_match->tick : 0}); }

    const kv::Match* m_match;
};

} // namespace battletest
