#pragma once

// Sounds that write down what was played and on which tick.

#include "battle/world/BattleSounds.h"

#include <cstdint>
#include <vector>

namespace battletest {

class RecordingBattleSounds : public kv::BattleSounds {
public:
    enum Kind { SFX = 0, ATTACH = 1, CONTACT = 2 };
    struct Played {
        int32_t tick;
        int kind;
        int32_t id;  // the sound or the unit type
        bool operator==(const Played&) const = default;
    };

    // The counter whose value stamps each sound (null: -1).
    explicit RecordingBattleSounds(const int32_t* clock = nullptr) : m_clock(clock) {}
    void setClock(const int32_t* clock) { m_clock = clock; }

    void playSfx(int sound, float, float, float) override { add(SFX, sound); }
    void playUnitAttachSound(int unitType) override { add(ATTACH, unitType); }
    void playUnitContactSound(int unitType) override { add(CONTACT, unitType); }
    void updateLoopSound(kv::GameObject*, float) override { ++loops; }

    // The ids played of one kind, in order.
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

    std::vector<Played> played;
    int loops = 0;  // loop sound updates

private:
    void add(int kind, int32_t id) { played.push_back({m_clock != nullptr ? *m_clock : -1, kind, id}); }

    const int32_t* m_clock;
};

} // namespace battletest
