#include "screens/bars/HubFlights.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/particles/ParticleManager.h"
#include "visual/world/Rewards.h"

namespace kv {

namespace {

HubFlights* g_active = nullptr;

float unitsPerFlightUnit() { return f::g_screenMetrics.uiHeight / HubFlights::SpaceHeight; }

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
    if (!active()) {
        return;
    }
    // Flat tokens in the kind's colour, spinning with the particle.
    static const f::Color kColours[6] = {{0.75f, 0.35f, 0.95f, 1.0f}, {1.0f, 0.8f, 0.2f, 1.0f},
                                         {0.35f, 0.75f, 1.0f, 1.0f},  {1.0f, 0.65f, 0.15f, 1.0f},
                                         {0.95f, 0.95f, 0.95f, 1.0f}, {0.95f, 0.95f, 0.95f, 1.0f}};
    const float k = unitsPerFlightUnit();
    for (int index = 2; index <= 4; ++index) {
        const f::ParticlePool* pool = m_manager->pool(index);
        for (const f::Particle* p = pool != nullptr ? pool->oldest() : nullptr; p != nullptr; p = p->next) {
            const int kind = p->tag >> 16;
            if (kind < 0 || kind > 5) {
                continue;
            }
            float ui[3];
            toUi(p->position, ui);
            const float side = std::max(p->size[0], 0.0f) * k;
            f::Draw2D::drawRect(f::Vector3{ui[0], ui[1], 0.0f}, f::Size2{side, side * std::fabs(std::cos(p->rotation))},
                                kColours[kind]);
        }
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
