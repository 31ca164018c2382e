#pragma once

#include "foundation/text/String.h"

#include <cstdint>

// One survival mode: entry cost, limits, reward chest, event and a
// four-card deck.
class LogicSurvivalModeData {
public:
    static constexpr int32_t DECK_SIZE = 4;

    int32_t m_id = 0;
    String m_name;
    String m_description;
    String m_icon;
    int32_t m_joinCost = -1;
    int32_t m_freePass = -1;
    int32_t m_maxWins = -1;
    int32_t m_maxLoss = -1;
    int32_t m_rewardChest = 0;
    int32_t m_event = 0;
    int32_t m_deck[DECK_SIZE] = {-1, -1, -1, -1};
};
