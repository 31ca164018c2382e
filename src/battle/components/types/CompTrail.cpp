/*
 * Builds a ribbon of points, newest first, one tick at a time. tick picks a position, either the
 * owner's own or one on an arc driven by the action clock of its CompUnitAnimation, and puts it in
 * front once it is far enough from the last. fade then ages the points, drops the faint ones and
 * measures the segments between the rest. The state stream carries only the five live words, so
 * readState leaves points and texture offset alone.
 */
#include "battle/components/types/CompTrail.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/ComponentMath.h"
#include "physics/common/b2StateStream.h"

#include <cmath>

namespace kv {

CompTrail::CompTrail(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 1.0f, 1.5f, 0.0f});
}

void CompTrail::tick(Match* match)
{
    GameObject* owner = getOwner();
    // While the root has either masked bit the trail freezes: points neither fade nor get added.
    if ((m_live[FLAGS] & FLAG_ENABLED) == 0 || (owner->root->flags & 0x440000u) != 0) {
        return;
    }
    float x = owner->transform.position[0];
    float y = owner->transform.position[1];
    const float z = owner->transform.position[2];
    const bool swing = (m_live[FLAGS] & FLAG_SWING) != 0;
    bool add = true;
    if (swing) {
        auto* anim = static_cast<CompUnitAnimation*>(cm::companion(match, owner, TYPE, CompUnitAnimation::TYPE));
        auto* physical = static_cast<CompPhysical*>(cm::companion(match, owner, TYPE, CompPhysical::TYPE));
        if (anim == nullptr || physical == nullptr) {
            return;
        }
        // The arc is drawn while g lies within ±0.2, an action clock of about 0.35 to 0.75.
        // Holding forces -1.55, which lands in the branch below that removes the oldest point each
        // tick without fading the others.
        const float g = anim->runtime().holding != 0 ? -1.55f : anim->runtime().actionClock - 0.55f;
        if (g < -0.2f) {
            if (!m_points.empty()) {
                m_points.pop_back();
            }
            return;
        }
        if (g <= 0.2f) {
            // The angle runs from -2 to 2 radians. At g = 0 the point sits 2.3 straight above the
            // owner; mirroring flips only x.
            const float a = g * 10.0f;
            y += std::cos(a) * 2.3f;
            x += (physical->mirrored() != 0 ? -std::sin(a) : std::sin(a)) * 2.3f;
        } else {
            add = false;
        }
    }
    if (add) {
        const Point fresh = {{x, y, z}, {0.0f, 0.0f, 0.0f}, 0.1f, 1.0f};
        if (m_points.empty()) {
            m_points.push_back(fresh);
            return;
        }
        const Point& newest = m_points.front();
        const float dx = x - newest.position[0];
        const float dy = y - newest.position[1];
        const float dz = z - newest.position[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        // The threshold is 0.33 squared. Closer samples are skipped, so the ribbon of a resting
        // owner fades out.
        if (d2 > 0.10890001f) {
            if (!swing) {
                m_textureOffset += std::sqrt(d2) * 0.15f;
            }
            m_points.insert(m_points.begin(), fresh);
            if (m_points.size() > MAX_POINTS) {
                m_points.pop_back();
            }
        }
    }
    fade();
    if (m_points.size() >= 2) {
        if (swing) {
            m_textureMode = 0.25f;
        } else {
            m_textureOffset += 0.0075f;
            if (m_textureOffset > 1.0f) {
                m_textureOffset -= 1.0f;
            }
            m_textureMode = 0.0f;
        }
    }
}

void CompTrail::fade()
{
    // At the default rate of 1.5 the step is -0.025, so a point starting at alpha 1 is gone after
    // 40 fades.
    const float step = liveValue(FADE_RATE) / -60.0f;
    for (size_t i = 0; i < m_points.size();) {
        Point& p = m_points[i];
        p.alpha += step;
        if (p.alpha < 0.01f) {
            // The index stays put because the next point slides into this slot.
            m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (i + 1 < m_points.size()) {
            const Point& next = m_points[i + 1];
            float d[3];
            float l2 = 0.0f;
            for (int k = 0; k < 3; ++k) {
                d[k] = next.position[k] - p.position[k];
                l2 += d[k] * d[k];
            }
            const float l = l2 < 1e-6f ? 0.0f : std::sqrt(l2);
            // Nearly coincident points keep the raw difference, because l is 0 there and cannot be
            // a divisor.
            for (int k = 0; k < 3; ++k) {
                p.direction[k] = l2 < 1e-6f ? d[k] : d[k] / l;
            }
            p.length = l * 0.15f;
        }
        ++i;
    }
}

void CompTrail::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteUInt32(m_live[TRAIL_VALUE]);
    for (int i = TRAIL_WIDTH; i <= TRAIL_PARAM; ++i) {
        stream.WriteFloat(liveValue(i));
    }
}

void CompTrail::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_live[TRAIL_VALUE] = stream.ReadUInt32();
    for (int i = TRAIL_WIDTH; i <= TRAIL_PARAM; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
}

} // namespace kv
