#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

class UINodeItemChest;

// The season end popup (63): the prestige gained in the last league season
// counted up, the rank and score it ended on, the time left in the current
// season and, while the home holds one, the season chest with its contents.
// A tap beside it collects the chest first; the next one closes.
class StateMenuSeasonEnd : public MenuState {
public:
    static constexpr int32_t Id = 63;
    static constexpr int32_t OpenSound = 151;
    static constexpr int32_t ShowSound = 167;
    static constexpr int32_t CountSound = 145;
    static constexpr int32_t SeasonChest = 15;
    static constexpr float CountDelay = 4.0f;

    StateMenuSeasonEnd();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    float shownPrestige() const { return m_shown; }
    float targetPrestige() const { return m_target; }
    bool hasChest() const { return m_chest != nullptr; }

private:
    void build();
    void onOpenButton(f::UINode* sender, int32_t event, void* extra);
    void showScore(int32_t score);
    void layoutPrestige();

    UINodeItemChest* m_chest = nullptr;
    f::UINode* m_prestige = nullptr;
    f::UINode* m_timer = nullptr;
    f::UINode* m_add = nullptr;
    f::UINode* m_rank = nullptr;
    f::UINode* m_score = nullptr;
    f::UINode* m_prestigeIcon = nullptr;
    f::UINode* m_scoreIcon = nullptr;
    float m_shown = 0.0f;
    float m_target = 0.0f;
    float m_time = 0.0f;
    int32_t m_gain = 0;
    int32_t m_lastScore = 0;
    int32_t m_lastShownGain = -1;
    bool m_collected = false;
};

}  // namespace kv
