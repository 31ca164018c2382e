#pragma once

#include <cstdint>

// One special challenge battle: the four cards both sides play with (at the
// equalised level) and the battle event it runs.
class LogicSpecialChallengeData {
public:
    static constexpr int32_t DECK_SIZE = 4;

    int32_t m_deck[DECK_SIZE] = {-1, -1, -1, -1};
    int32_t m_event = 0;
};
