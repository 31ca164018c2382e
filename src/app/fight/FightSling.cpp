/*
 * Keeps one aim as two ground points in 16.16 fixed point and notes the calls as text. beginAim
 * opens the aim, drag moves its end point, endDrag decides whether a launch is valid, and release
 * closes it. Callers reach the sling through a replaceable pointer.
 */
#include "app/fight/FightSling.h"

#include <cmath>
#include <cstddef>

namespace kv {

namespace {

FightSling g_fightSlingStandIn;
FightSling* g_fightSling = &g_fightSlingStandIn;

// Rounds to the nearest 1/65536 and clamps: 1.5 gives 98304.
int32_t fightSlingToFixed(float v)
{
    const double scaled = std::floor(static_cast<double>(v) * 65536.0 + 0.5);
    // Negated so that NaN also lands here instead of reaching the cast, which would be undefined.
    if (!(scaled > -2147483648.0)) {
        return INT32_MIN;
    }
    if (!(scaled < 2147483647.0)) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(scaled);
}

}  // namespace

void FightSling::note(std::string call)
{
    // At 64 notes the oldest 32 go, leaving 33 after the push.
    if (m_calls.size() >= KeptCalls) {
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(KeptCalls / 2));
    }
    m_calls.push_back(std::move(call));
}

void FightSling::selectCard(int32_t unitType, bool active)
{
    m_selectedUnit = unitType;
    note("select " + std::to_string(unitType) + (active ? " 1" : " 0"));
}

void FightSling::beginAim(const float ground[3])
{
    m_active = true;
    m_dragged = false;
    m_launchValid = false;
    m_dragFixed[0] = m_dragFixed[2] = fightSlingToFixed(ground[0]);
    m_dragFixed[1] = m_dragFixed[3] = fightSlingToFixed(ground[1]);
    note("begin");
}

void FightSling::drag(const float ground[3], int32_t unitType)
{
    if (!m_active) {
        return;
    }
    m_dragged = true;
    m_dragFixed[2] = fightSlingToFixed(ground[0]);
    m_dragFixed[3] = fightSlingToFixed(ground[1]);
    note("drag " + std::to_string(unitType));
}

void FightSling::endDrag(const float ground[3], int32_t unitType)
{
    // After a release this returns early with m_dragged still false, so the launch stays invalid.
    drag(ground, unitType);
    m_launchValid = m_dragged;
    note("end " + std::to_string(unitType));
}

void FightSling::release(bool launched, int32_t tick)
{
    m_active = false;
    m_touchId = -1;
    m_launchValid = false;
    m_dragged = false;
    m_lastReleaseTick = tick;
    // Stays set through later cancelled aims until startBattle clears it.
    m_launchedThisBattle = m_launchedThisBattle || launched;
    note(std::string("release ") + (launched ? "1 " : "0 ") + std::to_string(tick));
}

void FightSling::sendPendingPreview(int32_t) {}

FightSling& fightSling() { return *g_fightSling; }

// Not owned: the sling must outlive its use here.
void setFightSling(FightSling* sling) { g_fightSling = sling != nullptr ? sling : &g_fightSlingStandIn; }

}  // namespace kv
