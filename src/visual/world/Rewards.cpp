#include "visual/world/Rewards.h"

#include "visual/world/BattleWorldSinks.h"
#include "visual/world/BattleWorld.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

RewardFlightSink g_silentRewardSink;
RewardFlightSink* g_rewardSink = &g_silentRewardSink;
std::vector<TravellingEffect> g_travellingEffects;

// Per-token amount of gems and gold: 1 up to 9, else int((2a)^0.6), less 10 above 10.
int32_t rewardCoinTokenAmount(int32_t amount)
{
    if (amount <= 9) {
        return 1;
    }
    int32_t n = static_cast<int32_t>(std::pow(2.0 * static_cast<double>(amount), 0.6));
    if (n > 10) {
        n -= 10;
    }
    return std::max(n, 1);
}

}  // namespace

int32_t rewardSparkCount(float fraction)
{
    if (!(fraction > 0.01f)) {
        return 1;
    }
    return std::min(static_cast<int32_t>(fraction * 100.0f + 1.0f), 50);
}

float rewardSparkSize(float fraction) { return std::min(0.25f * fraction + 0.08f, 0.13f); }

int32_t spawnRewardSparks(const float start[3], const float target[3], int32_t count, int32_t sideDirection,
                          int32_t rewardKind, float size)
{
    if (count <= 0) {
        return 0;
    }
    g_rewardSink->sparks(start, target, count, sideDirection, rewardKind, size);
    return count;
}

std::vector<int32_t> splitRewardTokens(int32_t kind, int32_t amount)
{
    std::vector<int32_t> tokens;
    if (kind < 0 || kind > 5 || amount <= 0) {
        return tokens;
    }
    int32_t per = 1;
    switch (kind) {
    case REWARD_GEMS:
    case REWARD_GOLD: per = rewardCoinTokenAmount(amount); break;
    case REWARD_EXPERIENCE: per = amount < 21 ? 1 : 2; break;
    case REWARD_TROPHIES: per = amount < 31 ? 1 : 2; break;
    default: per = 1; break;
    }
    tokens.assign(static_cast<size_t>(amount / per), per);
    if (amount % per != 0) {
        tokens.push_back(amount % per);
    }
    return tokens;
}

RewardFlightSink::~RewardFlightSink() = default;
bool RewardFlightSink::spawnToken(int32_t, const float*, const float*, int32_t, float) { return false; }
void RewardFlightSink::addToCounter(int32_t, int32_t) {}
void RewardFlightSink::addInFlight(int32_t, int32_t) {}
void RewardFlightSink::sparks(const float*, const float*, int32_t, int32_t, int32_t, float) {}

void setRewardFlightSink(RewardFlightSink* sink) { g_rewardSink = sink != nullptr ? sink : &g_silentRewardSink; }
RewardFlightSink& rewardFlightSink() { return *g_rewardSink; }

int32_t spawnFlyingReward(const float start[3], const float target[3], int32_t kind, int32_t amount, float spread)
{
    (void)spread;
    const std::vector<int32_t> tokens = splitRewardTokens(kind, amount);
    if (tokens.empty()) {
        return 0;
    }
    battleWorldSinks().sound(127, 1.0f, 1.0f, 1.0f);
    const float ageStep = kind >= REWARD_GEAR_A ? 0.2f : 0.0f;
    float age = 1.8f;
    int32_t inFlight = amount;
    for (const int32_t token : tokens) {
        if (!g_rewardSink->spawnToken(kind, start, target, token, age)) {
            addRewardToCounter(kind, token, true);
            inFlight -= token;
        }
        age += ageStep;
    }
    if (inFlight > 0) {
        g_rewardSink->addInFlight(kind, inFlight);
    }
    return 1;
}

void addRewardToCounter(int32_t kind, int32_t amount, bool withSound)
{
    static const int32_t kCounterSounds[6] = {147, 146, 75, 165, 144, 144};
    if (kind < 0 || kind > 5) {
        return;
    }
    if (withSound) {
        battleWorldSinks().sound(kCounterSounds[kind], 1.0f, 1.0f, 1.0f);
    }
    g_rewardSink->addToCounter(kind, amount);
}

void addTravellingEffect(int32_t tick, int32_t value, int32_t duration, const float from[3], const float to[3])
{
    TravellingEffect e;
    e.value = value;
    e.duration = duration;
    e.startTick = tick;
    std::copy(from, from + 3, e.from);
    std::copy(to, to + 3, e.to);
    g_travellingEffects.push_back(e);
}

std::vector<TravellingEffectPosition> advanceTravellingEffects(int32_t tick)
{
    std::vector<TravellingEffectPosition> shown;
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    for (size_t i = 0; i < g_travellingEffects.size();) {
        const TravellingEffect& e = g_travellingEffects[i];
        const int32_t elapsed = tick - e.startTick;
        if (elapsed > e.duration) {
            battleWorldSinks().effect(2, e.to, kUp, 1.0f);
            g_travellingEffects.erase(g_travellingEffects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float f = e.duration > 0 ? static_cast<float>(elapsed) / static_cast<float>(e.duration) : 1.0f;
        TravellingEffectPosition p;
        p.value = e.value;
        for (int k = 0; k < 3; ++k) {
            p.position[k] = e.from[k] + (e.to[k] - e.from[k]) * f;
        }
        shown.push_back(p);
        ++i;
    }
    return shown;
}

const std::vector<TravellingEffect>& travellingEffects() { return g_travellingEffects; }
void clearTravellingEffects() { g_travellingEffects.clear(); }

}  // namespace kv
