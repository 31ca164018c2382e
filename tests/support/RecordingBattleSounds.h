#pragma once

// Sounds and screen feedback that write down what came and on which tick.

#include "battle/world/BattleSounds.h"

#include <cstdint>
#include <vector>

namespace battletest {

class RecordingBattleSounds : public kv::BattleSounds {
public:
    enum Kind { SFX = 0, ATTACH = 1, CONTACT = 2, STOP = 3, SPAWN_SOUND = 4, SHAKE = 5, FLASH = 6, HAPTIC = 7, MOTION = 8, MOTION_FULL = 9 };
    struct Played {
        int32_t tick;
        int kind;
        int32_t id;  // the sound, the unit type, the handle or the strength (flash x 100)
        bool operator==(const Played&) const = default;
    };

    // The counter whose value stamps each entry (null: -1).
    explicit RecordingBattleSounds(const int32_t* clock = nullptr) : m_clock(clock) {}
    void setClock(const int32_t* clock) { m_clock = clock; }

    // The sound itself serves as its handle.
    int32_t playSfx(int sound, float, float, float) override
    {
        add(SFX, sound);
        return sound;
    }
    void stopSfx(int32_t handle) override { add(STOP, handle); }
    void playUnitSpawnSound(int unitType) override { add(SPAWN_SOUND, unitType); }
    void playUnitAttachSound(int unitType) override { add(ATTACH, unitType); }
    void playUnitContactSound(int unitType) override { add(CONTACT, unitType); }
    void updateLoopSound(kv::GameObject*, float) override { ++loops; }
    void shakeCamera(float strength) override { add(SHAKE, static_cast<int32_t>(strength)); }
    void flashScreen(float strength) override { add(FLASH, static_cast<int32_t>(strength * 100.0f)); }
    void hapticHeavy() override { add(HAPTIC, 0); }
    void playUnitMotionSound(int unitType) override { add(MOTION, unitType); }
    void playUnitMotionSoundFull(int unitType) override { add(MOTION_FULL, unitType); }

    // The ids of one kind, in order.
    std::vector<int32_t> of(int kind) const
    {
        std::vector<int32_t> ids;
        for (const Played& p : played) {
            if (p.kind == kind) {
                ids.push_back(p.id);
            }
        }
        return ids;
    }

    // The ticks on which an entry of that kind and id came.
    std::vector<int32_t> ticksOf(int kind, int32_t id) const
    {
        std::vector<int32_t> ticks;
        for (const Played& p : played) {
            if (p.kind == kind && p.id == id) {
                ticks.push_back(p.tick);
            }
        }
        return ticks;
    }

    std::vector<Played> played;
    int loops = 0;  // loop sound updates

private:
    void add(int kind, int32_t id) { played.push_back({m_clock != nullptr ? *m_clock : -1, kind, id}); }

    const int32_t* m_clock;
};

} // namespace battletest
