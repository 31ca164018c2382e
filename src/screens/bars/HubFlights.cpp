#include "screens/bars/HubFlights.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/particles/ParticleManager.h"
#include "visual/world/Rewards.h"

namespace kv {

namespace {

HubFlights* g_active = nullptr;

float unitsPerFlightUnit() { return f::g_screenMetrics.uiHeight / HubFlights::SpaceHeight; }

// The sphere-mapped model shader the reward tokens are drawn with.
constexpr int32_t kTokenShader = 24;
// The flight space's depth either side of the screen (tokens fly in front
// of it on their way, far from flat).
constexpr float kDepth = 100.0f;
// The token materials' texture pack.
constexpr int32_t kMaterialPack = 2;

}  // namespace

HubFlights* activeHubFlights() { return g_active; }

HubFlights::HubFlights() = default;
HubFlights::~HubFlights() { stop(); }

bool HubFlights::active() const
{
    return m_manager != nullptr && particleRewardFlight().manager() == m_manager.get();
}

void HubFlights::start()
{
    // A running battle keeps its own manager.
    ParticleManager* current = particleRewardFlight().manager();
    if (current != nullptr && current != m_manager.get()) {
        return;
    }
    if (m_manager == nullptr) {
        m_manager = std::make_unique<ParticleManager>();
        m_manager->setRewardSink(&rewardCounterSink());
        m_manager->init();
    }
    if (m_gemMaterial == nullptr && m_coinMaterial == nullptr) {
        m_gemMaterial = f::GfxCache::acquireTexture("/material/mat_gem.png", kMaterialPack, false, true);
        m_coinMaterial = f::GfxCache::acquireTexture("/material/mat_coin.png", kMaterialPack, false, true);
    }
    particleRewardFlight().setManager(m_manager.get());
    g_active = this;
}

void HubFlights::stop()
{
    if (active()) {
        particleRewardFlight().setManager(nullptr);
    }
    if (g_active == this) {
        g_active = nullptr;
    }
    if (m_manager != nullptr) {
        // The emitter credits what still flies.
        m_manager->shutdown();
        m_manager.reset();
    }
    for (f::Texture** material : {&m_gemMaterial, &m_coinMaterial}) {
        if (*material != nullptr) {
            f::GfxCache::releaseTexture(*material);
            *material = nullptr;
        }
    }
}

void HubFlights::update(float dt)
{
    // The hub may have entered while a finished battle's world still held
    // the flights: they come back once it let go.
    if (!active()) {
        start();
    }
    if (active()) {
        m_manager->update(dt);
    }
}

void HubFlights::draw()
{
    if (!active() || f::g_gfxState == nullptr) {
        return;
    }
    bool flying = false;
    for (int index = 2; index <= 4; ++index) {
        const f::ParticlePool* pool = m_manager->pool(index);
        flying = flying || (pool != nullptr && pool->liveCount() > 0);
    }
    if (!flying) {
        return;
    }
    // The tokens' models over everything the UI drew so far, lit by their
    // material's sphere map, in the flight space seen straight on.
    const int32_t uiShader = f::Draw2D::currentShader();
    if (uiShader >= 0) {
        f::Draw2D::end();
    }
    const f::Matrix4 uiView = f::g_camera.view;
    const f::Matrix4 uiProjection = f::g_camera.projection;
    const float halfHeight = SpaceHeight * 0.5f;
    const float halfWidth = f::g_screenMetrics.uiHeight > 0.0f
                                ? halfHeight * f::g_screenMetrics.uiWidth / f::g_screenMetrics.uiHeight
                                : halfHeight;
    f::g_camera.view = f::Matrix4::identity();
    f::g_camera.projection = f::orthographicMatrix(-halfWidth, halfWidth, -halfHeight, halfHeight, -kDepth, kDepth);
    f::g_gfxState->clearDepth();
    f::g_gfxState->setBlendMode(0);
    f::g_gfxState->setCullMode(1);
    f::g_gfxState->setDepthTest(1, true);
    for (int index = 2; index <= 4; ++index) {
        const f::ParticlePool* pool = m_manager->pool(index);
        if (pool != nullptr && pool->liveCount() > 0) {
            m_manager->drawModels(index, index == 2 ? m_gemMaterial : m_coinMaterial, kTokenShader, nullptr);
        }
    }
    f::g_camera.view = uiView;
    f::g_camera.projection = uiProjection;
    f::g_gfxState->setDepthTest(0, false);
    f::g_gfxState->setCullMode(0);
    f::g_gfxState->setBlendMode(1);
    if (uiShader >= 0) {
        f::Draw2D::begin(uiShader, f::g_screenMetrics.uiScale);
    }
}

void HubFlights::toFlightSpace(const float ui[3], float out[3])
{
    const float k = unitsPerFlightUnit();
    out[0] = (ui[0] - f::g_screenMetrics.uiWidth * 0.5f) / k;
    out[1] = (f::g_screenMetrics.uiHeight * 0.5f - ui[1]) / k;
    out[2] = 0.0f;
}

void HubFlights::toUi(const float flight[3], float out[3])
{
    const float k = unitsPerFlightUnit();
    out[0] = flight[0] * k + f::g_screenMetrics.uiWidth * 0.5f;
    out[1] = f::g_screenMetrics.uiHeight * 0.5f - flight[1] * k;
    out[2] = 0.0f;
}

}  // namespace kv
