/*
 * Keeps rating updates in integers: the clamped rating difference picks an expected score, and k
 * scales its gap to the result.
 */
#include "logic/battle/LogicRating.h"

int32_t LogicRating::getExpectedScore(int64_t difference)
{
    if (difference < -MAX_DIFFERENCE) {
        difference = -MAX_DIFFERENCE;
    } else if (difference > MAX_DIFFERENCE) {
        difference = MAX_DIFFERENCE;
    }
    return EXPECTED_SCORE[difference + MAX_DIFFERENCE];
}

int32_t LogicRating::getNewRating(int32_t rating, int32_t opponentRating, bool win, int32_t k)
{
    const int64_t expected = getExpectedScore(static_cast<int64_t>(opponentRating) - rating);
    // Equal ratings expect 5000, so with k 32 a win adds 16 and a loss takes 16.
    const int64_t change = ((win ? 10000 : 0) - expected) * k / 10000;
    return static_cast<int32_t>(rating + change);
}
