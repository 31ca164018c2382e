#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::matchflow {

// Game types the hub passes to the search: 0 one-on-one, 1 game room,
// 2 survival challenge, 3 team, 4 quick team, 5 team ladder; -1 not set.
const char* gameTypeName(int32_t gameType);

// The one-on-one wait guessed from the player's trophies (seconds, at most 30).
int32_t trophyEstimateSeconds(int32_t trophies);

// The estimate to show after the server's information: with a trophy
// estimate the server's value counts only when it is at least 1 and below
// what is shown; the result is at least 2 when not positive and at most the
// maximum.
int32_t combineEstimate(bool hasTrophyEstimate, int32_t trophyEstimate, int32_t serverSeconds, float shownSeconds,
                        int32_t maximumSeconds);

// The crowns of a team search light at 0 and at two thresholds drawn from a
// fixed set of pairs.
struct CrownThresholds {
    float second;
    float third;
};
CrownThresholds crownThresholds(uint32_t random);

// Picks the tips of the search screen: a list per kind, never the same
// number twice in a row within one list.
class TipPicker {
public:
    enum Kind : int32_t { OneOnOne = 0, Team = 1, Survival = 2 };
    static constexpr int32_t ShopTips = 83;
    static constexpr int32_t TeamTips = 10;
    static constexpr int32_t EventTips = 6;

    // random: the state's generator (any sequence of non-negative values).
    // cards: the deck's or the survival cards' ids for card tips.
    std::string next(int32_t kind, uint32_t (*random)(void*), void* context, const std::vector<int32_t>& cards);

    void reset();
    bool lastWasCardTip() const { return m_cardTip; }

private:
    int32_t avoidRepeat(int32_t list, int32_t n, int32_t count);

    // shop, team, event, card (index into the card list)
    int32_t m_last[4] = {-1, -1, -1, -1};
    bool m_cardTip = false;
};

}  // namespace kv::matchflow
