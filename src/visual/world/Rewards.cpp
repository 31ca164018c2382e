/*
 * Turns collected rewards into flying tokens and sparks, credits the counters and draws the
 * particle pools they live in. spawnFlyingReward splits an amount into tokens and offers each to
 * the installed RewardFlightSink; a token the sink refuses is credited at once through
 * addRewardToCounter. ParticleRewardFlight makes particles of them through its manager's UI
 * emitter, and rewardCounterSink leads arrivals back to the same addRewardToCounter. The sink,
 * flight slots, travelling effects and pool textures are file-level state shared by all callers,
 * so a sink and its manager must be set before anything can fly, and textures and effects are
 * dropped at world stop.
 */
#include "visual/world/Rewards.h"

#include "visual/world/BattleWorldSinks.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/WorldRender.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/particles/ParticleManager.h"
#include "foundation/util/MurmurHash2.h"
#include "visual/world/BattleWorldSinks.h"

#include <algorithm>
#include <string>
#include <cmath>

namespace kv {

namespace {

RewardFlightSink g_silentRewardSink;
// Starts on the silent sink, so a reward spawned before setRewardFlightSink runs still has an
// object to call.
RewardFlightSink* g_rewardSink = &g_silentRewardSink;
std::vector<TravellingEffect> g_travellingEffects;

// Per-token amount of gems and gold: 1 up to 9, else int((2a)^0.6), less 10 above 10.
int32_t rewardCoinTokenAmount(int32_t amount)
{
    if (amount <= 9) {
        return 1;
    }
    // For 100 this is 200^0.6, about 24.02, cut to 24 and then lowered to 14, so 100 gold flies as
    // seven tokens of 14 and one of 2.
    int32_t n = static_cast<int32_t>(std::pow(2.0 * static_cast<double>(amount), 0.6));
    if (n > 10) {
        n -= 10;
    }
    return std::max(n, 1);
}

}  // namespace

int32_t rewardSparkCount(float fraction)
{
    // Written as a negated comparison so that a NaN fraction also ends here and never reaches the
    // integer cast below.
    if (!(fraction > 0.01f)) {
        return 1;
    }
    // A fraction of 0.25 gives 25 + 1 = 26 sparks; from about 0.49 on the cap of 50 holds.
    return std::min(static_cast<int32_t>(fraction * 100.0f + 1.0f), 50);
}

// Grows from 0.08 at fraction 0 and stays at 0.13 from fraction 0.2 on; 0.1 gives 0.105.
float rewardSparkSize(float fraction) { return std::min(0.25f * fraction + 0.08f, 0.13f); }

// The result is the count asked for, not the count launched: the sink reports nothing back, and a
// spark that finds no free particle is simply missing.
int32_t spawnRewardSparks(const float start[3], const float target[3], int32_t count, int32_t sideDirection,
                          int32_t rewardKind, float size)
{
    if (count <= 0) {
        return 0;
    }
    g_rewardSink->sparks(start, target, count, sideDirection, rewardKind, size);
    return count;
}

// The result is meant as the sideDirection of the sparks: its sign points from the clamped edge
// back into the range, and ParticleRewardFlight::sparks multiplies its sideways velocity by it. A
// start exactly on an edge counts as inside.
int32_t clampRewardSparkStart(float start[3], float left, float right)
{
    if (start[0] < left) {
        start[0] = left;
        return 1;
    }
    if (start[0] > right) {
        start[0] = right;
        return -1;
    }
    return 0;
}

bool rewardSparkTarget(const float pixel[2], float depth, float out[3])
{
    const PickingMatrices& picking = pickingMatrices();
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    f::Vector3 origin;
    f::Vector3 direction;
    if (!picking.valid || !f::screenToWorldRay(picking.projection, picking.view, origin, direction, pixel[0], pixel[1],
                                               screen.pixelWidthF, screen.pixelHeightF, 0.0f)) {
        return false;
    }
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float p[3] = {0.0f, 0.0f, depth};
    const float n[3] = {0.0f, 0.0f, 1.0f};
    float t = 0.0f;
    // The counter may lie behind the ray's origin: the line, not the ray.
    if (!intersectRayPlane(o, d, p, n, t)) {
        // Tries the opposite direction and negates the distance, so the point is still o + d * t.
        // With the origin at z 10, a direction of z 1 and depth 0, the reversed ray hits at 10, t
        // becomes -10 and z comes out as 0. If this fails too, the line never meets the plane.
        const float back[3] = {-d[0], -d[1], -d[2]};
        if (!intersectRayPlane(o, back, p, n, t)) {
            return false;
        }
        t = -t;
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = o[i] + d[i] * t;
    }
    // Pins z to the exact depth, since o + d * t can miss it by a rounding error.
    out[2] = depth;
    return true;
}

// The tokens add up to exactly the amount, which spawnFlyingReward relies on when it subtracts the
// refused ones from the total.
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
    // For 31 trophies per is 2, giving fifteen tokens of 2 and a last one of 1. per is at least 1
    // in every case, so the division is defined.
    tokens.assign(static_cast<size_t>(amount / per), per);
    if (amount % per != 0) {
        tokens.push_back(amount % per);
    }
    return tokens;
}

RewardFlightSink::~RewardFlightSink() = default;
// False tells spawnFlyingReward to credit the token at once; with this base the credit then ends
// in the empty addToCounter.
bool RewardFlightSink::spawnToken(int32_t, const float*, const float*, int32_t, float, float) { return false; }
void RewardFlightSink::addToCounter(int32_t, int32_t) {}
void RewardFlightSink::addInFlight(int32_t, int32_t) {}
void RewardFlightSink::sparks(const float*, const float*, int32_t, int32_t, int32_t, float) {}

// Null puts the silent sink back, so g_rewardSink is never null and callers need no check. The
// pointer is kept without ownership: a sink has to outlive its time here, or be replaced before it
// is destroyed.
void setRewardFlightSink(RewardFlightSink* sink) { g_rewardSink = sink != nullptr ? sink : &g_silentRewardSink; }
RewardFlightSink& rewardFlightSink() { return *g_rewardSink; }

int32_t spawnFlyingReward(const float start[3], const float target[3], int32_t kind, int32_t amount, float spread)
{
    const std::vector<int32_t> tokens = splitRewardTokens(kind, amount);
    if (tokens.empty()) {
        return 0;
    }
    battleWorldSinks().sound(127, 1.0f, 1.0f, 1.0f);
    // Gear tokens get a longer life one after another, since spawnToken gives them no random life:
    // three of them get 1.8, 2.0 and 2.2. The other kinds all get 1.8 plus a random part.
    const float ageStep = kind >= REWARD_GEAR_A ? 0.2f : 0.0f;
    float age = 1.8f;
    int32_t inFlight = amount;
    for (const int32_t token : tokens) {
        // A refused token goes straight to the counter and leaves the in-flight sum, so no part is
        // counted twice. For 10 gold the tokens are 6 and 4; if the 4 is refused, the counter gets
        // 4 now and 6 is reported in flight.
        if (!g_rewardSink->spawnToken(kind, start, target, token, age, spread)) {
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
    // Guards the sound table below as well as the sink: a kind outside 0..5 makes no sound and
    // changes no counter.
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

// An effect is still shown on the tick where elapsed equals its duration and bursts on the first
// call after that. With a duration of 10 it is halfway at 5, at its end point at 10, and bursts at
// 11.
std::vector<TravellingEffectPosition> advanceTravellingEffects(int32_t tick)
{
    std::vector<TravellingEffectPosition> shown;
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    for (size_t i = 0; i < g_travellingEffects.size();) {
        const TravellingEffect& e = g_travellingEffects[i];
        const int32_t elapsed = tick - e.startTick;
        if (elapsed > e.duration) {
            // The burst must come before the erase, because e refers into the vector and the erase
            // invalidates it. The index then stays put, since the next entry has moved into this
            // place.
            battleWorldSinks().effect(2, e.to, kUp, 1.0f);
            g_travellingEffects.erase(g_travellingEffects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A duration of 0 would divide by zero; such an effect is shown at its end point instead.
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

namespace {

// The emitter state takes target as a pointer, not a copy, so slots live at file level instead of
// on the stack of the spawning call.
struct RewardFlightSlot {
    float target[3] = {0.0f, 0.0f, 0.0f};
    ParticleEmitterDef definition;
};

RewardFlightSlot g_flightSlots[7];
ParticleRewardFlight g_particleRewardFlight;

constexpr uint32_t kRewardGraphicSeed = 179424691u;

uint8_t rewardGraphic(const ParticleManager& manager, const char* name)
{
    return manager.findEmitterByHash(f::murmurHash2(name, static_cast<int32_t>(std::char_traits<char>::length(name)),
                                                 kRewardGraphicSeed));
}

void rewardSetRandom(float value[], float random[], int n, const float* v, const float* r)
{
    for (int i = 0; i < n; ++i) {
        value[i] = v[i];
        random[i] = r[i];
    }
}

// The definition's Pos carries the start: particles spawn at the origin
// plus it.
const float kRewardOrigin[3] = {0.0f, 0.0f, 0.0f};
const float kRewardUp[3] = {0.0f, 1.0f, 0.0f};

// A flight slot's emitter state: its target and its three flight values,
// the velocity every particle it sends inherits.
f::ParticleEmitterState rewardFlightState(const RewardFlightSlot& slot, float x, float y, float z)
{
    f::ParticleEmitterState state;
    state.target = slot.target;
    state.velocity[0] = x;
    state.velocity[1] = y;
    state.velocity[2] = z;
    return state;
}

}  // namespace

ParticleRewardFlight& particleRewardFlight() { return g_particleRewardFlight; }

namespace {
class RewardCounterCredit : public ParticleRewardSink {
public:
    void addRewardToCounter(int kind, int amount, bool withSound) override
    {
        // The kv:: qualifier is needed: without it the name would find this member and call itself
        // forever. The free function passes the amount on to whichever sink is installed at that
        // moment.
        kv::addRewardToCounter(kind, amount, withSound);
    }
};
RewardCounterCredit g_rewardCounterCredit;
}  // namespace

ParticleRewardSink& rewardCounterSink() { return g_rewardCounterCredit; }

// Each false return makes spawnFlyingReward credit the token immediately, so a missing manager,
// emitter, pool or free particle costs the flight but not the reward.
bool ParticleRewardFlight::spawnToken(int32_t kind, const float start[3], const float target[3], int32_t amount,
                                      float age, float spread)
{
    if (m_manager == nullptr || kind < 0 || kind > 5 || m_manager->uiEmitter() == nullptr) {
        return false;
    }
    static const char* const kTokens[6] = {"3D_Gem_00", "3D_Coin_00", "3D_Xp_00", "3D_Trophy_00", "3D_Gear_00",
                                           "3D_Gear_00"};
    // These pools have to stay within 2..4, the range that hasFlyingRewards checks and
    // drawRewardPools draws.
    static const uint8_t kPools[6] = {2, 3, 4, 3, 4, 4};
    f::ParticlePool* pool = m_manager->pool(kPools[kind]);
    if (pool == nullptr) {
        return false;
    }
    RewardFlightSlot& slot = g_flightSlots[kind];
    std::copy(target, target + 3, slot.target);
    ParticleEmitterDef& d = slot.definition;
    // The slot is reused for every token of its kind, so it is reset before the fields below are
    // filled in.
    d.setDefaults();
    d.angleVal = 0.0f;
    d.angleRnd = 6.2831855f;
    const float vel[2] = {0.0f, 0.0f};
    // The base velocity is zero, so spread alone sets the random launch speed; with 0 a token has
    // only the flight values set further down.
    const float velRnd[2] = {10.0f * spread, 30.0f * spread};
    rewardSetRandom(d.velVal, d.velRnd, 2, vel, velRnd);
    d.angularVal = 0.0f;
    d.angularRnd = 12.0f;
    d.lifeVal = age;
    d.lifeRnd = kind >= REWARD_GEAR_A ? 0.0f : 0.2f;
    d.gravity[0] = 0.0f;
    d.gravity[1] = -30.0f;
    d.gravity[2] = 0.0f;
    d.homingRate = 1.2f;
    const float one[3] = {1.0f, 1.0f, 1.0f};
    rewardSetRandom(d.posVal, d.posRnd, 3, start, one);
    const float size[2] = {0.45f, 0.45f};
    const float sizeRnd[2] = {0.2f, 0.2f};
    rewardSetRandom(d.sizeStartVal, d.sizeStartRnd, 2, size, sizeRnd);
    rewardSetRandom(d.sizeEndVal, d.sizeEndRnd, 2, size, sizeRnd);
    d.graphic = rewardGraphic(*m_manager, kTokens[kind]);
    d.emitterClass = 1;
    d.pool = kPools[kind];
    // The flight values: tokens leap up and toward the camera.
    f::ParticleEmitterState state = rewardFlightState(slot, 0.0f, 16.0f, -32.0f);
    f::Particle* particle = m_manager->uiEmitter()->spawnParticle(*pool, state, d, kRewardOrigin, kRewardUp, 0.0f, 1.0f);
    if (particle == nullptr) {
        return false;
    }
    // The kind sits above bit 16 and the amount in the low 16 bits, so an amount has to stay
    // within 65535 to survive. Gold (1) with 14 gives 0x1000E.
    particle->tag = (kind << 16) | (amount & 0xFFFF);
    return true;
}

void ParticleRewardFlight::addToCounter(int32_t kind, int32_t amount)
{
    // With an arrival handler set, the local counters stop growing and counter() keeps its old
    // value. The range check protects only the local array; the handler receives the kind as it
    // came.
    if (m_arrival != nullptr) {
        m_arrival(kind, amount);
    } else if (kind >= 0 && kind < 6) {
        m_counters[kind] += amount;
    }
}

void ParticleRewardFlight::addInFlight(int32_t kind, int32_t amount)
{
    if (m_manager != nullptr && m_manager->uiEmitter() != nullptr) {
        m_manager->uiEmitter()->addInFlight(kind, amount);
    }
}

void ParticleRewardFlight::sparks(const float start[3], const float target[3], int32_t count, int32_t sideDirection,
                                  int32_t rewardKind, float size)
{
    // Pool 2 is checked here once because the loop below dereferences it for each spark.
    if (m_manager == nullptr || m_manager->uiEmitter() == nullptr || m_manager->pool(2) == nullptr) {
        return;
    }
    RewardFlightSlot& slot = g_flightSlots[6];
    std::copy(target, target + 3, slot.target);
    ParticleEmitterDef& d = slot.definition;
    d.setDefaults();
    const float spread[3] = {0.1f, 0.1f, 1.0f};
    rewardSetRandom(d.posVal, d.posRnd, 3, start, spread);
    d.angleVal = 0.0f;
    // Sparks with a side get a random angle of a quarter turn, those without one a full turn.
    d.angleRnd = sideDirection != 0 ? 1.5707964f : 6.2831855f;
    const float vel[2] = {0.0f, 0.0f};
    const float velRnd[2] = {4.0f, 0.5f};
    rewardSetRandom(d.velVal, d.velRnd, 2, vel, velRnd);
    d.angularVal = 1.5f;
    d.angularRnd = 8.0f;
    // Kind 0 gets the shorter life and, below, a far higher homing rate than the others: 100
    // against 1.2.
    d.lifeVal = rewardKind != 0 ? 3.5f : 2.0f;
    d.lifeRnd = 0.0f;
    d.gravity[1] = -20.0f;
    for (int i = 0; i < 3; ++i) {
        d.colourVal[i] = 0.0f;
    }
    d.homingRate = rewardKind == 0 ? 100.0f : 1.2f;
    const float sparkSize[2] = {1.5f * size, 1.5f * size};
    const float sparkRnd[2] = {0.2f * size, 0.2f * size};
    rewardSetRandom(d.sizeStartVal, d.sizeStartRnd, 2, sparkSize, sparkRnd);
    rewardSetRandom(d.sizeEndVal, d.sizeEndRnd, 2, sparkSize, sparkRnd);
    d.graphic = rewardGraphic(*m_manager, "3D_Spark_00");
    d.emitterClass = 1;
    d.pool = 2;
    // The flight values: sparks fan toward the side they came from and up,
    // toward the camera.
    f::ParticleEmitterState state = rewardFlightState(slot, 4.0f * static_cast<float>(sideDirection), 4.0f, -8.42f);
    for (int32_t i = 0; i < count; ++i) {
        if (f::Particle* p = m_manager->uiEmitter()->spawnParticle(*m_manager->pool(2), state, d, kRewardOrigin,
                                                                    kRewardUp, 0.0f, 1.0f)) {
            // Kind 6 with amount 0 marks a spark. It lies outside 0..5, so addRewardToCounter
            // ignores it should it ever be credited.
            p->tag = 6 << 16;
        }
    }
}

// Battle sparks share pool 2 with the gem tokens, so they count as flying rewards here too.
bool hasFlyingRewards()
{
    const ParticleManager* manager = g_particleRewardFlight.manager();
    if (manager == nullptr) {
        return false;
    }
    for (int pool = 2; pool <= 4; ++pool) {
        if (manager->pool(pool) != nullptr && manager->pool(pool)->liveCount() > 0) {
            return true;
        }
    }
    return false;
}

namespace {

// Held from the first draw until the world stops.
std::vector<std::pair<std::string, f::Texture*>> g_rewardPoolTextures;

// Each path is acquired once and whatever came back is held, so repeated frames add no further
// references and one release per entry balances them.
f::Texture* rewardPoolTexture(const char* path)
{
    for (const auto& held : g_rewardPoolTextures) {
        if (held.first == path) {
            return held.second;
        }
    }
    f::Texture* texture = f::GfxCache::acquireTexture(path, 2, false, true);
    g_rewardPoolTextures.push_back({path, texture});
    return texture;
}

}  // namespace

void drawRewardPools(bool chestScene)
{
    ParticleManager* manager = battleParticles();
    const PickingMatrices& picking = pickingMatrices();
    // All early exits come before the camera is replaced; one placed after that would leave the UI
    // drawing with the world's matrices.
    if (manager == nullptr || getBattleMatch() == nullptr || f::g_gfxState == nullptr || !picking.valid) {
        return;
    }
    // Drawn after the UI: the world's camera of its last frame, then the
    // UI's back.
    const f::Matrix4 uiView = f::g_camera.view;
    const f::Matrix4 uiProjection = f::g_camera.projection;
    f::g_camera.view = picking.view;
    f::g_camera.projection = picking.projection;
    f::g_gfxState->setBlendMode(0);
    f::g_gfxState->setCullMode(1);
    f::g_gfxState->setDepthTest(1, true);
    for (int pool = 2; pool <= 4; ++pool) {
        // Empty pools are skipped before their texture is looked up, so a material is loaded only
        // once something needs it.
        if (manager->pool(pool) == nullptr || manager->pool(pool)->liveCount() == 0) {
            continue;
        }
        const char* path = pool == 2 ? (chestScene ? "/material/mat_gem.png" : "/gfx/black_8x8.png")
                                     : "/material/mat_coin.png";
        manager->drawModels(pool, rewardPoolTexture(path), 24, nullptr);
        noteDrawEntry(DRAW_REWARD_POOLS);
    }
    f::g_camera.view = uiView;
    f::g_camera.projection = uiProjection;
}

void drawRewardPools()
{
    constexpr uint32_t kChestScene = 0x10;
    const GameWorld* world = getBattleWorld();
    drawRewardPools(world != nullptr && (world->flags() & kChestScene) != 0);
}

void releaseRewardPoolTextures()
{
    // Clearing the list after the releases makes a second call harmless and lets the next draw
    // acquire the textures afresh.
    for (auto& held : g_rewardPoolTextures) {
        f::GfxCache::releaseTexture(held.second);
    }
    g_rewardPoolTextures.clear();
}

int32_t countRewardsInFlight(int32_t kind)
{
    const ParticleManager* manager = g_particleRewardFlight.manager();
    return manager != nullptr && manager->uiEmitter() != nullptr ? manager->uiEmitter()->inFlight(kind) : 0;
}

}  // namespace kv
