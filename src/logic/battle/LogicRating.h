#pragma once

#include <cstdint>

// The rating update client and server both run after a battle. The expected
// score comes from a fixed integer table (tools/ratingtable.cpp wrote it once)
// because a floating pow may round differently from one machine to another.
class LogicRating {
public:
    static constexpr int32_t MAX_DIFFERENCE = 1000;
    static constexpr int32_t TABLE_SIZE = 2 * MAX_DIFFERENCE + 1;

    // floor(10000 / (1 + 10^(x / 400))) for the difference x clamped to
    // -1000..1000: the chance in 1/10000 of beating a player x points higher.
    static int32_t getExpectedScore(int64_t difference);
    // rating + ((win ? 10000 : 0) - T(opponent - rating)) * k / 10000,
    // truncated toward zero.
    static int32_t getNewRating(int32_t rating, int32_t opponentRating, bool win, int32_t k);

    static const int16_t EXPECTED_SCORE[TABLE_SIZE];
};
