#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"
#include "visual/menu/BgWorld.h"

namespace kv {

// The card upgrade celebration (2): over its own background world, the card
// with its new level; prepare sends the upgrade, the caller pushes 2 only
// when it went out.
class StateMenuCardUpgrade : public MenuState {
public:
    static constexpr int32_t Id = 2;
    static constexpr int32_t LevelText = 541;
    static constexpr int32_t OpenSound = 138;
    static constexpr float StatsWait = 0.75f;

    StateMenuCardUpgrade();
    ~StateMenuCardUpgrade() override;

    // Fills the registered menu for the player's card of the unit and sends
    // its upgrade: 0 when sent; an unowned card is refused (1) with nothing
    // filled or sent.
    static int32_t prepare(int32_t unit);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void render() override;
    void onBack() override { onClose(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    int32_t unit() const { return m_unit; }
    int32_t level() const { return m_level; }
    // Seconds since the counting could start (negative while it waits).
    float statsTime() const { return m_statsTime; }
    // How far the statistics have counted from the old level to the new (0..1).
    float statsProgress() const;
    // Rows shown by the last statistics fill.
    int32_t statisticsRows() const { return m_statRows; }

protected:
    // Also takes the card information below it away.
    void onClose();

private:
    void fill();
    // The rows that change, counted from the old level's values to the new.
    int32_t fillStatistics();

    int32_t m_unit = -1;
    int32_t m_level = 0;
    float m_statsTime = -StatsWait;
    int32_t m_statRows = 0;
    BgWorld m_world;
};

}  // namespace kv
