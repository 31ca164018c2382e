/*
 * Holds the rules of the match search that need no screen: wait estimates, crown timing and the
 * choice of tips. The functions depend on their arguments alone, and TipPicker remembers only its
 * last picks. Randomness comes from the caller, so the same sequence gives the same results.
 */
#include "app/flow/MatchFlowRules.h"

#include <algorithm>

namespace kv::matchflow {

const char* gameTypeName(int32_t gameType)
{
    static const char* const kNames[] = {"NOT SET",  "1v1", "GameRoom", "Survival (PVP Challenge)",
                                         "Team", "TeamQuick", "TeamLadder"};
    // The table starts at -1, so a type is looked up one place further on.
    if (gameType < -1 || gameType > 5) {
        return "INVALID";
    }
    return kNames[gameType + 1];
}

int32_t trophyEstimateSeconds(int32_t t)
{
    int32_t seconds;
    if (t < 200) {
        seconds = 4;
    } else if (t < 300) {
        seconds = 6;
    } else if (t < 800) {
        // Integer division adds a second per 125 trophies: 500 gives 7 and 799 gives 9.
        seconds = 6 + (t - 300) / 125;
    } else if (t < 1100) {
        seconds = 10;
    } else if (t < 1400) {
        seconds = 14;
    } else if (t < 1700) {
        seconds = 16;
    } else if (t < 2100) {
        seconds = 18;
    } else {
        // Wide enough for any trophy count: the division comes first.
        seconds = 18 + std::min((t - 2100) / 200, 12);
    }
    return std::min(seconds, 30);
}

int32_t combineEstimate(bool hasTrophyEstimate, int32_t trophyEstimate, int32_t serverSeconds, float shownSeconds,
                        int32_t maximumSeconds)
{
    int32_t value = serverSeconds;
    if (hasTrophyEstimate) {
        // With a guess of 7 and 6.2 shown, a server value of 5 is taken, while 8 or 0 falls back
        // to 7.
        const bool better = serverSeconds >= 1 && static_cast<float>(serverSeconds) < shownSeconds;
        value = better ? serverSeconds : trophyEstimate;
    }
    if (value <= 0) {
        value = 2;
    }
    return std::min(value, maximumSeconds);
}

CrownThresholds crownThresholds(uint32_t random)
{
    static const CrownThresholds kPairs[] = {{0.4f, 0.7f}, {0.6f, 0.8f}, {0.3f, 0.8f}};
    return kPairs[random % 3];
}

void TipPicker::reset()
{
    std::fill(std::begin(m_last), std::end(m_last), -1);
    m_cardTip = false;
}

int32_t TipPicker::avoidRepeat(int32_t list, int32_t n, int32_t count)
{
    // Steps to the next number, wrapping at the end; a list of one entry has to repeat.
    if (n == m_last[list]) {
        n = (n + 1) % count;
    }
    m_last[list] = n;
    return n;
}

std::string TipPicker::next(int32_t kind, uint32_t (*random)(void*), void* context, const std::vector<int32_t>& cards)
{
    std::vector<int32_t> usable;
    // Negative ids mark empty slots and must not reach the text id.
    for (int32_t card : cards) {
        if (card >= 0) {
            usable.push_back(card);
        }
    }
    const uint32_t r = random(context);
    bool cardTip = false;
    std::string id;
    if (kind == Team) {
        if ((r & 1u) != 0 || usable.empty()) {
            const int32_t n = avoidRepeat(1, static_cast<int32_t>(random(context) % TeamTips), TeamTips);
            id = "TID_2V2_COMMON_" + std::to_string(n);
        } else {
            cardTip = true;
        }
    } else if (kind == Survival) {
        // Common tips take two draws in three, and one must follow a card tip before another card
        // tip can come.
        if (r % 3 > 0 || m_cardTip || usable.empty()) {
            const int32_t n = avoidRepeat(2, static_cast<int32_t>(random(context) % EventTips), EventTips);
            id = "TID_EVENT_COMMON_" + std::to_string(n);
            m_cardTip = false;
        } else {
            cardTip = true;
            m_cardTip = true;
        }
    } else {
        if ((r & 1u) != 0 || usable.empty()) {
            const int32_t n = avoidRepeat(0, static_cast<int32_t>(random(context) % ShopTips), ShopTips);
            id = "TID_SHOP_COMMON_" + std::to_string(n);
        } else {
            cardTip = true;
        }
    }
    if (cardTip) {
        const auto count = static_cast<int32_t>(usable.size());
        // The repeat check compares positions in the filtered list, not card ids. The list is not
        // empty here, as an empty one chose a common tip above.
        const int32_t n = avoidRepeat(3, static_cast<int32_t>(random(context) % static_cast<uint32_t>(count)), count);
        id = "TID_SHOP_UNIT_" + std::to_string(usable[static_cast<size_t>(n)]) + "_0";
    }
    return id;
}

}  // namespace kv::matchflow
