#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

class UINodeItemAvatar;

// The level-up popup (11): the leader, the old level number replaced by
// the new one, then the towers' health and the leader's damage counting up
// from the old level's values to the new level's. Taps close it once the
// counting is done; back always.
class StateMenuPlayerLevelUp : public MenuState {
public:
    static constexpr int32_t Id = 11;
    static constexpr int32_t OpenSound = 150;
    static constexpr int32_t SwapSound = 76;
    static constexpr int32_t CountSound = 75;
    // The unit whose damage the popup shows.
    static constexpr int32_t DamageUnit = 63;
    enum Phase : int32_t { Swap = 0, Counting = 1, Done = 2 };

    struct Values {
        int32_t oldLevel = 0;  // indices, 0-based
        int32_t newLevel = 0;
        int32_t oldHp = 0;
        int32_t newHp = 0;
        int32_t oldDmg = 0;
        int32_t newDmg = 0;
    };

    StateMenuPlayerLevelUp();

    // The values of a new player level (1-based); levels past the table
    // show 0.
    static Values valuesFor(int32_t level);
    static void prepare(int32_t level);
    // From `from` to `to` at count progress c (0..1), rounded.
    static int32_t counted(int32_t from, int32_t to, float c);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;

    int32_t phase() const { return m_phase; }
    const Values& values() const { return m_values; }

protected:
    void bindNodes() override;
    bool outsideTapAllowed() const override;

private:
    void showNumbers(float c);

    int32_t m_phase = Swap;
    float m_time = 0.0f;
    bool m_avatarStarted = false;
    Values m_values;
    f::UINode* m_avatarPlace = nullptr;
    UINodeItemAvatar* m_avatar = nullptr;
    f::UINode* m_level = nullptr;
    f::UINode* m_levelNew = nullptr;
    f::UINode* m_levelBg = nullptr;
    f::UINode* m_valueHp = nullptr;
    f::UINode* m_addHp = nullptr;
    f::UINode* m_valueDmg = nullptr;
    f::UINode* m_addDmg = nullptr;
};

}  // namespace kv
