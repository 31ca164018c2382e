/*
 * Holds the unit types an opponent picks from, as constant arrays each paired with its length in
 * an AiCardList. The lists overlap: type 2 is in swarms, general, counters and cornerAnswers.
 */
#pragma once

#include <cstdint>

namespace kv {

// The fixed card lists the opponents choose from (unit types).
struct AiCardList {
    // Points at an array the list does not own, which must outlive it.
    const int32_t* units;
    int count;

    bool contains(int32_t unitType) const
    {
        for (int i = 0; i < count; ++i) {
            if (units[i] == unitType) {
                return true;
            }
        }
        return false;
    }
};

namespace aicards {

inline constexpr int32_t kThreats[] = {19, 59, 8, 25, 55, 44, 15, 31, 50};
inline constexpr int32_t kSwarms[] = {2, 5, 58, 49, 30, 62, 24, 26};
inline constexpr int32_t kGeneral[] = {0, 2, 4, 66, 5, 58, 49, 60, 9, 10, 13, 17, 19, 59, 8,
                                       25, 55, 30, 62, 37, 44, 64, 14, 61, 12, 38, 24, 29, 26};
inline constexpr int32_t kCounters[] = {1, 6, 18, 20, 21, 35, 40, 0, 2, 5, 58, 9, 13, 17, 30, 62, 16};
inline constexpr int32_t kCounterFallback[] = {1, 3, 6, 7, 18, 20, 21, 35, 39, 40, 43, 56, 41, 22, 29};
inline constexpr int32_t kCornerAnswers[] = {0, 2, 5, 9, 13, 17, 30, 62, 1, 18, 40, 11, 24, 16};
inline constexpr int32_t kLastResort = 41;

// The lengths are written by hand and contains trusts them, so a type added to an array needs its
// count raised here; a larger count would read past the end.
inline constexpr AiCardList threats{kThreats, 9};
inline constexpr AiCardList swarms{kSwarms, 8};
inline constexpr AiCardList general{kGeneral, 29};
inline constexpr AiCardList counters{kCounters, 17};
inline constexpr AiCardList counterFallback{kCounterFallback, 15};
inline constexpr AiCardList cornerAnswers{kCornerAnswers, 14};

} // namespace aicards

} // namespace kv
