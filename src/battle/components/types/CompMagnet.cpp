/*
 * Applies a force each tick to the bodies of units near the owner, towards it or away from it.
 * createPhysics turns the saved on and off times into tick counts; tick steps that cycle first and
 * works out forces only in the on part. The sums are 16.16 fixed point. The cycle counters go into
 * the state record beside the live words, so a restored magnet carries on in phase.
 */
#include "battle/components/types/CompMagnet.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/LevelAdvantage.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "physics/common/b2StateStream.h"

namespace kv {

CompMagnet::CompMagnet(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 6.0f, 10.0f, 0.0f, 0.0f, -1.0f});
}

void CompMagnet::createPhysics(GameWorld*)
{
    m_count = 0;
    m_cycleLength = tickCount((savedValue(ON_SECONDS) + savedValue(OFF_SECONDS)) * 60.0f);
    m_offLength = tickCount(savedValue(OFF_SECONDS) * 60.0f);
}

void CompMagnet::tick(Match* match)
{
    GameObject* owner = getOwner();
    // Leaving before the count moves freezes the cycle, which later resumes where it stopped.
    if (cm::isInactive(owner) || (m_live[FLAGS] & FLAG_ENABLED) == 0) {
        return;
    }
    // A cycle length of 0, as with the default times, skips this block and leaves the magnet on
    // all the time.
    if (m_cycleLength > 0) {
        m_count += 1;
        Component* visual = owner->visual;
        if (visual == nullptr) {
            cm::companion(match, owner, TYPE, 2);
        }
        // The off part comes first: with lengths of 120 and 60, counts 1 to 59 are off and 60 to
        // 120 are on, then the count returns to 0.
        if (m_count < m_offLength) {
            if (visual != nullptr) {
                visual->setSavedWord(2, VISUAL_OFF);
            }
            return;
        }
        if (visual != nullptr) {
            visual->setSavedWord(2, VISUAL_ON);
        }
        if (m_count >= m_cycleLength) {
            m_count = 0;
        }
    }
    b2Body* self = cm::bodyOf(owner);
    if (match == nullptr || match->units == nullptr || self == nullptr) {
        return;
    }
    const int32_t r = fixed(liveValue(MAGNET_RADIUS));
    const int32_t c = fixed(liveValue(MAGNET_STRENGTH));
    const int32_t reach = fixedMul(r, r);
    for (GameObject* unit : match->units->units()) {
        if (unit->side < -1 || ((m_live[FLAGS] & FLAG_IGNORE_OWN_SIDE) != 0 && unit->side == owner->side) ||
            (unit->levelFlags & 0x8000u) != 0) {
            continue;
        }
        b2Body* body = cm::bodyOf(unit);
        if (body == nullptr) {
            continue;
        }
        const int32_t f = unitAdvantageOver(*owner, *unit);
        // Points from the unit to the magnet, so a positive factor pulls and a negative one
        // pushes.
        b2Vec2 g = self->GetPosition() - body->GetPosition();
        if (WrapInt::add(fixedMul(g.y.raw(), g.y.raw()), fixedMul(g.x.raw(), g.x.raw())) >= reach) {
            continue;
        }
        const int32_t l = fixedMul(c, f);
        const int32_t n = g.Normalize().raw();
        const int32_t mass = body->GetMass().raw();
        if ((m_live[FLAGS] & FLAG_ATTRACT) != 0) {
            // Units closer than 2.5 (163840 / 65536) are not pulled. Beyond that the pull does not
            // depend on distance: strength 10, advantage 1.0 and mass 3 give 5 * 2 = 10, as mass
            // counts up to 2.0.
            if (n < 163840) {
                continue;
            }
            const int32_t m = mass < 0x20000 ? mass : 0x20000;
            const int32_t k = fixedMul(l >> 1, m);
            if (cm::wakeDynamic(body)) {
                cm::addForce(body, fixedMul(g.x.raw(), k), fixedMul(g.y.raw(), k));
            }
        } else {
            // The push falls off with distance but stays level below 2.0: for l = 10.0 and d =
            // 4.0, a is -2.5.
            const int32_t d = n > 0x20000 ? n : 0x20000;
            const int32_t m = mass < 0x10000 ? mass : 0x10000;
            if (cm::wakeDynamic(body)) {
                // 64-bit division as the rule has it.
                const int64_t scaled = (static_cast<int64_t>(WrapInt::sub(0, l)) * (int64_t(1) << 32)) / d;
                const int32_t a = static_cast<int32_t>(scaled >> 16);
                cm::addForce(body, fixedMul(fixedMul(g.x.raw(), a), m), fixedMul(fixedMul(g.y.raw(), a), m));
            }
        }
    }
}

void CompMagnet::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    for (int i = MAGNET_RADIUS; i <= MAGNET_VALUE; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    stream.WriteInt32(m_count);
    stream.WriteInt32(m_cycleLength);
    stream.WriteInt32(m_offLength);
}

void CompMagnet::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    for (int i = MAGNET_RADIUS; i <= MAGNET_VALUE; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    m_count = stream.ReadInt32();
    m_cycleLength = stream.ReadInt32();
    m_offLength = stream.ReadInt32();
}

void CompMagnet::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        copySavedToLive();
    }
}

} // namespace kv
