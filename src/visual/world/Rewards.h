#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// Battle sparks of a collected reward: one spark up to a fraction of 0.01,
// then one more per hundredth, at most 50.
int32_t rewardSparkCount(float fraction);
float rewardSparkSize(float fraction);
// Sends the sparks from start toward the reward counter; the count sent.
int32_t spawnRewardSparks(const float start[3], const float target[3], int32_t count, int32_t sideDirection,
                          int32_t rewardKind, float size);
// The sparks' start: x clamped into the range [left, right]; the side
// direction is 1 from the left of it, -1 from the right, 0 inside.
int32_t clampRewardSparkStart(float start[3], float left, float right);
// The world point the sparks fly to: the screen pixel on the plane z =
// depth, through the camera of the last world frame (off-centre framing
// included). False (out untouched) before a world frame or for a ray
// parallel to the plane.
bool rewardSparkTarget(const float pixel[2], float depth, float out[3]);

// Reward kinds of the menus' flying tokens.
enum RewardKind { REWARD_GEMS = 0, REWARD_GOLD = 1, REWARD_EXPERIENCE = 2, REWARD_TROPHIES = 3, REWARD_GEAR_A = 4,
                  REWARD_GEAR_B = 5 };
// The tokens an amount of a kind flies as (full tokens, then the rest);
// empty for a kind outside 0..5 or an amount of 0 or less.
std::vector<int32_t> splitRewardTokens(int32_t kind, int32_t amount);

// Where tokens go: the particle side spawns them (false: pool full) and the
// resource bar counts what arrives. The base spawns nothing.
class RewardFlightSink {
public:
    virtual ~RewardFlightSink();
    // spread scales the tokens' random launch speed.
    virtual bool spawnToken(int32_t kind, const float start[3], const float target[3], int32_t amount, float age,
                            float spread);
    virtual void addToCounter(int32_t kind, int32_t amount);
    virtual void addInFlight(int32_t kind, int32_t amount);
    virtual void sparks(const float start[3], const float target[3], int32_t count, int32_t sideDirection,
                        int32_t rewardKind, float size);
};
void setRewardFlightSink(RewardFlightSink* sink);
RewardFlightSink& rewardFlightSink();

class ParticleManager;

// Tokens and sparks through a particle manager's UI emitter (slots 0-5 for
// the reward kinds, 6 for the battle sparks; each keeps its emitter
// definition and target for the particles it sent). The displayed counters
// are kept here until the resource bar takes them.
class ParticleRewardFlight : public RewardFlightSink {
public:
    void setManager(ParticleManager* manager) { m_manager = manager; }
    ParticleManager* manager() const { return m_manager; }
    // Where arriving amounts go instead of the counters below (null: kept).
    using Arrival = void (*)(int32_t kind, int32_t amount);
    void setArrival(Arrival arrival) { m_arrival = arrival; }
    bool spawnToken(int32_t kind, const float start[3], const float target[3], int32_t amount, float age,
                    float spread) override;
    void addToCounter(int32_t kind, int32_t amount) override;
    void addInFlight(int32_t kind, int32_t amount) override;
    void sparks(const float start[3], const float target[3], int32_t count, int32_t sideDirection,
                int32_t rewardKind, float size) override;
    int32_t counter(int32_t kind) const { return kind >= 0 && kind < 6 ? m_counters[kind] : 0; }

private:
    ParticleManager* m_manager = nullptr;
    Arrival m_arrival = nullptr;
    int32_t m_counters[6] = {0, 0, 0, 0, 0, 0};
};
ParticleRewardFlight& particleRewardFlight();
// What a particle manager's UI emitter credits arriving tokens to (the
// reward counters above).
class ParticleRewardSink;
ParticleRewardSink& rewardCounterSink();
// True when any of the token pools 2, 3 and 4 of the flights' particle
// manager (the battle's, or the hub's while it shows) holds a particle.
bool hasFlyingRewards();
// The token pools in 3D (pool 2 with the gem material in the chest scene,
// else black; pools 3 and 4 with the coin material), only while a world runs.
void drawRewardPools(bool chestScene);
// The same for the running battle world's scene (the application's frame,
// over its states).
void drawRewardPools();
// At world stop, with the graphics still up.
void releaseRewardPoolTextures();
// The UI emitter's amount in flight for the kind; 0 without it.
int32_t countRewardsInFlight(int32_t kind);

// Flies a reward to its counter: 1 when it ran, 0 (nothing started) for a
// kind outside 0..5 or an amount of 0 or less. A token that cannot spawn
// counts at once.
int32_t spawnFlyingReward(const float start[3], const float target[3], int32_t kind, int32_t amount, float spread);
// The counter of the kind grows (sound on request: the kind's pickup sound).
void addRewardToCounter(int32_t kind, int32_t amount, bool withSound);

// A quad travelling from one point to another over a number of ticks; it
// bursts (effect 2 at its end point) once the tick is past its duration.
struct TravellingEffect {
    int32_t value = 0;
    int32_t duration = 0;
    int32_t startTick = 0;
    float from[3] = {0.0f, 0.0f, 0.0f};
    float to[3] = {0.0f, 0.0f, 0.0f};
};
void addTravellingEffect(int32_t tick, int32_t value, int32_t duration, const float from[3], const float to[3]);
// Retires the finished entries (with their burst) and answers where the
// others are drawn at the tick.
struct TravellingEffectPosition {
    int32_t value;
    float position[3];
};
std::vector<TravellingEffectPosition> advanceTravellingEffects(int32_t tick);
const std::vector<TravellingEffect>& travellingEffects();
// At world stop: effects of one battle never burst in the next.
void clearTravellingEffects();

}  // namespace kv
