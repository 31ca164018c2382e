/*
 * Changes a unit's size through a small state machine that tick advances: idle, growing, holding,
 * then either shrinking or straight back to idle. In touch mode onContact starts the growth,
 * growing ticks also shove nearby bodies, and the end of the shrink costs health. In stepped mode
 * stepGrowth raises a growth level on a timer and starts a growth towards each new size, with no
 * shrink. The phases share m_state, above all progress, a 16.16 fraction that each phase must
 * leave at the value the next one starts from. shove stores its circle there too, for the
 * ReportFixture calls its query makes.
 */
#include "battle/components/types/CompScaler.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/LevelAdvantage.h"
#include "battle/match/Match.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/util/WrapInt.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"

namespace kv {

namespace {

// These companions are reached by type number and word index, so the numbers must follow the other
// components' own types and word layouts.
constexpr int kAngularVelocityType = 13;
constexpr int kAngularSpinWord = 4;
constexpr int kBalancerType = 25;
constexpr int kHomingType = 16;

} // namespace

CompScaler::CompScaler(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    // The values stand in the order of Word, so the final 0 selects MODE_TOUCH. At 0.04 a tick
    // (2621 in 16.16) a growth takes 26 ticks; the hold at 0.02 takes about 50.
    setDefaults({fileFlag(withDefaults), 120.0f, 1.5f, 2.3f, 0.04f, 0.04f, 0.02f, 0});
}

void CompScaler::resetData(GameWorld*)
{
    copySavedToLive();
    m_state.speed = 0;
    m_state.progress = 0;
    m_state.growLevel = 0;
    m_state.state = IDLE;
    m_state.touchCountdown = 0;
    // Starting at 60 brings the first step on the 61st stepped tick; later steps come 121 ticks
    // apart, because the counter then restarts from 0.
    m_state.tickCount = 60;
    // With growLevel 0 the target in stepGrowth equals this size, so nothing grows before the
    // first step.
    m_state.currentSize = fixed(getOwner()->initialTransform.scale[0]);
    m_state.startSize = m_state.currentSize;
    m_state.targetSize = 65536;
}

// Computes 1 + g² × (2.70158 g + 1.70158) with g = progress - 1, using 64-bit products. Halfway, g
// = -32768 gives a = 22989 and h = 16384, so the result is 71283, about 1.09: already past the
// full size.
int32_t CompScaler::growEase(int32_t progress)
{
    const int64_t g = static_cast<int64_t>(progress) - 65536;
    const int64_t a = ((g * 177050) >> 16) + 111514;
    const int32_t h = static_cast<int32_t>((g * g) >> 16);
    return WrapInt::add(static_cast<int32_t>((a * h) >> 16), 65536);
}

int32_t CompScaler::shrinkEase(int32_t progress, int32_t start, int32_t target)
{
    const int32_t d = WrapInt::sub(target, start);
    const int32_t u = fixedDiv(progress, 0x8000);
    if (u < 65536) {
        return WrapInt::add(start, fixedMul(u, fixedMul(d >> 1, u)));
    }
    const int32_t v = WrapInt::sub(u, 65536);
    const int32_t k = WrapInt::sub(fixedMul(WrapInt::sub(u, 3 * 65536), v), 65536);
    return WrapInt::add(start, fixedMul(k, WrapInt::sub(0, d) >> 1));
}

int CompScaler::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    const bool anyTouch = (m_live[FLAGS] & FLAG_ANY_TOUCH) != 0;
    if (event.kind != ContactEvent::BEGIN || event.sensor != 0 || (!anyTouch && (other == nullptr || other->side < -1))) {
        return 0;
    }
    // Set before the phase and mode checks, so a touch refreshes it in stepped mode and in
    // mid-growth as well.
    m_state.touchCountdown = 300;
    if (m_state.state != IDLE || static_cast<int32_t>(m_live[SCALE_MODE]) != MODE_TOUCH) {
        return 0;
    }
    // An ordinary touch starts the growth only while the unit stands on the ground; FLAG_ANY_TOUCH
    // lifts both this condition and the filter on what was touched.
    if (!anyTouch && !isTouchingGround(cm::bodyOf(getOwner()))) {
        return 0;
    }
    m_state.state = GROWING;
    if (match != nullptr && match->world != nullptr) {
        match->world->sounds().playUnitAttachSound(getOwner()->unitType);
    }
    return 0;
}

void CompScaler::setMood(Match* match, float mood)
{
    GameObject* owner = getOwner();
    // Without a cached animation component the mood is not written on this call; the callers in
    // tick ask again on later ticks while their condition lasts.
    if (owner->unitAnimation == nullptr) {
        cm::companion(match, owner, TYPE, CompUnitAnimation::TYPE);
        return;
    }
    static_cast<CompUnitAnimation*>(owner->unitAnimation)->runtime().mood = mood;
}

void CompScaler::setCompanionEnabled(Match* match, int type, bool on)
{
    if (Component* c = cm::companion(match, getOwner(), TYPE, type)) {
        // Bit 0 of word 0 is the enable flag; the other bits of the companion's word are kept.
        c->setLiveWord(0, on ? (c->liveWord(0) | 1u) : (c->liveWord(0) & ~1u));
    }
}

void CompScaler::tick(Match* match)
{
    GameObject* owner = getOwner();
    if ((m_live[FLAGS] & FLAG_ENABLED) == 0) {
        return;
    }
    if (cm::isInactive(owner)) {
        setMood(match, -3.0f);
        return;
    }
    b2Body* body = cm::bodyOf(owner);
    if (body == nullptr) {
        return;
    }
    // Runs before the switch, so a growth it starts gets its first grow call within the same tick.
    if (static_cast<int32_t>(m_live[SCALE_MODE]) == MODE_STEPPED) {
        stepGrowth(match, body);
    }
    switch (m_state.state) {
    case IDLE:
        owner->flags &= ~OWNER_SCALING;
        break;
    case GROWING:
        grow(match, body);
        break;
    case SHRINKING:
        shrink(match, body);
        break;
    case HOLDING:
        hold(match);
        break;
    default:
        break;
    }
}

void CompScaler::stepGrowth(Match* match, b2Body* body)
{
    GameObject* owner = getOwner();
    const int32_t healthStat = BattleConfig::getUnitLevelStats(owner->unitType, owner->level).m_health >> 10;
    // Dropping ten bits from both healths before multiplying by 100 leaves room in 32 bits. For
    // example, 240 of 1000 after the shift is 24 percent and sets the mood, while 250 does not.
    if (WrapInt::divide(WrapInt::mul(owner->health >> 10, 100), healthStat) <= 24) {
        setMood(match, 1.0f);
    }
    if (m_state.touchCountdown >= 1) {
        m_state.touchCountdown -= 1;
    }
    const int32_t c = m_state.tickCount;
    m_state.tickCount = WrapInt::add(c, 1);
    if (c >= 120) {
        if (m_state.growLevel == 0) {
            // First step: it takes off and homes.
            setCompanionEnabled(match, kAngularVelocityType, true);
            setCompanionEnabled(match, kHomingType, true);
            body->SetGravityScale(b2Fixed());
        }
        m_state.tickCount = 0;
        if (m_state.growLevel != 65536) {
            if (match != nullptr && match->world != nullptr) {
                match->world->sounds().playUnitAttachSound(owner->unitType);
            }
            // Four steps of a quarter lead from 0 to 1.0. After that the timer keeps cycling, but
            // without sound or growth.
            m_state.growLevel = m_state.growLevel >= 0xC000 ? 65536 : m_state.growLevel + 0x4000;
        }
    }
    if (m_state.state != IDLE) {
        return;
    }
    // The target is always built from the initial scale, so steps do not compound: with scale 1.0
    // and GROW_SIZE 2.3, level 0.5 gives 2.15.
    const int32_t target = WrapInt::add(fixedMul(fixed(liveValue(GROW_SIZE)), m_state.growLevel),
                                   fixed(owner->initialTransform.scale[0]));
    if (target == m_state.currentSize) {
        return;
    }
    m_state.startSize = m_state.currentSize;
    m_state.targetSize = target;
    m_state.state = GROWING;
    if (Component* spin = cm::companion(match, owner, TYPE, kAngularVelocityType)) {
        // The spin fades as the unit grows, and its sign depends on the side. A saved spin of 2.0
        // at level 0.25 becomes -1.5 for side 0 and 1.5 otherwise; at level 1.0 it is zero.
        // Reading the saved word keeps earlier fades out of the result.
        const int32_t k = owner->side == 0 ? WrapInt::sub(m_state.growLevel, 65536) : WrapInt::sub(65536, m_state.growLevel);
        const int32_t base = b2Fixed::fromFloat(bitsFloat(spin->savedWord(kAngularSpinWord))).raw();
        const int32_t scaled = WrapInt::mul(base >> 8, k >> 8);
        spin->setLiveWord(kAngularSpinWord, floatBits(static_cast<float>(scaled) * (1.0f / 65536.0f)));
    }
}

void CompScaler::applySize(Match* match, int32_t size)
{
    GameObject* owner = getOwner();
    const float scale = static_cast<float>(size) * (1.0f / 65536.0f);
    owner->transform.scale[0] = scale;
    owner->transform.scale[1] = scale;
    owner->transform.scale[2] = scale;
    const ResourceSource* resources =
        match != nullptr && match->world != nullptr ? match->world->physics().resources() : nullptr;
    if (resources != nullptr) {
        rescaleFixtures(*resources, owner, b2Fixed::fromRaw(size), false);
    }
}

void CompScaler::grow(Match* match, b2Body* body)
{
    GameObject* owner = getOwner();
    const bool touchMode = static_cast<int32_t>(m_live[SCALE_MODE]) != MODE_STEPPED;
    if (touchMode) {
        m_state.startSize = fixed(owner->initialTransform.scale[0]);
        m_state.targetSize = WrapInt::add(m_state.startSize, fixed(liveValue(GROW_SIZE)));
        if ((m_live[FLAGS] & FLAG_ANY_TOUCH) == 0) {
            // It takes the unit over while it swells.
            if (match != nullptr && match->world != nullptr) {
                destroyBodyJoints(*match->world, owner);
            }
            owner->flags |= OWNER_SCALING;
            setCompanionEnabled(match, kAngularVelocityType, false);
            setCompanionEnabled(match, kBalancerType, false);
        }
        // Called before speed is updated below, so the push uses the fraction reached on the
        // previous tick.
        shove(match, body);
    }
    const int32_t e = growEase(m_state.progress);
    const int64_t d = static_cast<int64_t>(m_state.targetSize) - m_state.startSize;
    const int32_t m = static_cast<int32_t>((static_cast<int64_t>(e) * d) >> 16);
    const int32_t size = WrapInt::add(m_state.startSize, m);
    // Despite its name this is the share of the size difference covered so far, in 16.16: m equal
    // to d gives 65536. A zero difference would divide by zero, hence the test.
    m_state.speed = d == 0 ? 0 : static_cast<int32_t>(((static_cast<int64_t>(m) * (int64_t(1) << 32)) / d) >> 16);
    owner->fixedScale = b2Fixed::fromRaw(size);
    // In stepped mode only fixedScale changes here; the transform and the fixtures are left to
    // others.
    if (touchMode) {
        applySize(match, size);
    }
    // The size above used the old progress. With the default rate the last one used is 65525,
    // where the ease is exactly 1.0, so currentSize lands on the target and stepGrowth does not
    // start the same growth again.
    m_state.progress = WrapInt::add(m_state.progress, fixed(liveValue(GROW_RATE)));
    m_state.currentSize = size;
    if (m_state.progress >= 65536) {
        m_state.progress = 0;
        m_state.state = HOLDING;
    }
}

// Progress runs backwards here, from the 1.0 left by hold down to 0, so the size travels from
// targetSize to startSize. The damage falls once, on the tick that ends the phase; OWNER_SCALING
// goes on the next idle tick.
void CompScaler::shrink(Match* match, b2Body*)
{
    GameObject* owner = getOwner();
    owner->flags |= OWNER_SCALING;
    const int32_t size = shrinkEase(m_state.progress, m_state.startSize, m_state.targetSize);
    owner->fixedScale = b2Fixed::fromRaw(size);
    if (match != nullptr && match->world != nullptr) {
        destroyBodyJoints(*match->world, owner);
    }
    applySize(match, size);
    m_state.progress = WrapInt::sub(m_state.progress, fixed(liveValue(SHRINK_RATE)));
    m_state.currentSize = size;
    if (m_state.progress <= 0) {
        owner->applyDamage(match, BattleConfig::getUnitLevelStats(owner->unitType, owner->level).m_healthLossPerTick, 1,
                           false);
        m_state.progress = 0;
        m_state.state = IDLE;
        setCompanionEnabled(match, kAngularVelocityType, true);
        setCompanionEnabled(match, kBalancerType, true);
    }
}

void CompScaler::hold(Match* match)
{
    const int32_t mode = static_cast<int32_t>(m_live[SCALE_MODE]);
    if (mode == MODE_TOUCH) {
        getOwner()->flags &= ~OWNER_SCALING;
        // Takes off 1.5 times the grow rate per tick and stops at zero. With the defaults a full
        // 65536 is gone after 17 ticks, well before the hold ends, so the next growth starts
        // without a push.
        const int32_t slowed = WrapInt::sub(m_state.speed, fixedMul(fixed(liveValue(GROW_RATE)), 98304));
        m_state.speed = slowed > 0 ? slowed : 0;
        m_state.progress = WrapInt::add(m_state.progress, fixed(liveValue(HOLD_RATE)));
        if (m_state.progress >= 65536) {
            // Clamped because shrink reads this as its starting point; a value above 1.0 would
            // start it off the curve's end.
            m_state.progress = 65536;
            m_state.state = SHRINKING;
            if (match != nullptr && match->world != nullptr) {
                match->world->sounds().playUnitContactSound(getOwner()->unitType);
            }
        }
    } else if (mode == MODE_STEPPED) {
        m_state.progress = WrapInt::add(m_state.progress, fixed(liveValue(HOLD_RATE)));
        if (m_state.progress >= 65536) {
            m_state.progress = 0;
            m_state.state = IDLE;
        }
    }
}

void CompScaler::shove(Match* match, b2Body* body)
{
    b2Fixture* first = body->GetFixtureList();
    if (first == nullptr || first->GetType() != b2Shape::e_circle || match == nullptr || match->world == nullptr ||
        match->world->physics().world() == nullptr) {
        return;
    }
    // The reach is one unit beyond the owner's own circle. Radius and centre must be stored before
    // QueryAABB, which calls ReportFixture during the query.
    m_state.shoveRadius = WrapInt::add(first->GetShape()->m_radius.raw(), 65536);
    const b2Vec2 c = body->GetPosition();
    m_state.shoveCentre[0] = c.x.raw();
    m_state.shoveCentre[1] = c.y.raw();
    const b2Vec2 r = cm::vec(m_state.shoveRadius, m_state.shoveRadius);
    b2AABB box;
    box.lowerBound = c - r;
    box.upperBound = c + r;
    match->world->physics().world()->QueryAABB(this, box);
}

// Returning true keeps the query going, so skipped fixtures do not end it. The box is wider than
// the circle at its corners, so the gap is measured again here.
bool CompScaler::ReportFixture(b2Fixture* fixture)
{
    b2Body* p = fixture->GetBody();
    GameObject* q = toGameObject(fixture->GetUserData());
    GameObject* owner = getOwner();
    if (p->GetType() != b2_dynamicBody || q == nullptr || q == owner || q->side < -1) {
        return true;
    }
    b2Vec2 d = p->GetWorldCenter() - cm::vec(m_state.shoveCentre[0], m_state.shoveCentre[1]);
    int32_t f = 0;
    if (fixture->GetType() == b2Shape::e_circle) {
        // Normalize returns the length and leaves d as the push direction. With shoveRadius 2.5, a
        // circle of radius 0.5 is pushed at distance 2.9 (gap 2.4) but not at 3.0.
        f = WrapInt::sub(d.Normalize().raw(), fixture->GetShape()->m_radius.raw());
    } else if (fixture->GetType() == b2Shape::e_polygon) {
        f = WrapInt::sub(d.Normalize().raw(), 0x20000);
    } else {
        // Other shapes pass the gap test with f at 0, but the zero direction gives them no
        // impulse.
        d = b2Vec2();
    }
    if (f >= m_state.shoveRadius) {
        return true;
    }
    const GameObject* ownerRoot = owner->root != nullptr ? owner->root : owner;
    const GameObject* qRoot = q->root != nullptr ? q->root : q;
    const int32_t r = levelAdvantageFactor(BattleConfig::getUnit(ownerRoot->unitType).m_rarity, owner->level,
                                           BattleConfig::getUnit(q->unitType).m_rarity, qRoot->level);
    int32_t k = fixedMul(fixed(liveValue(PUSH_STRENGTH)), r);
    // Multiplies by 0x3333 / 0x10000, about 0.2. The default strength 1.5 with factor 1.0 thus
    // gives 0.3 at full speed.
    k = static_cast<int32_t>((static_cast<int64_t>(k) * 0x33330000) >> 32);
    k = fixedMul(m_state.speed, k);
    b2Vec2 j = cm::vec(fixedMul(d.x.raw(), k), fixedMul(d.y.raw(), k));
    const int32_t mass = p->GetMass().raw();
    const int32_t mc = mass < 0x20000 ? mass : 0x20000;
    if (mc > 0) {
        const int32_t j2 = WrapInt::add(fixedMul(j.x.raw(), j.x.raw()), fixedMul(j.y.raw(), j.y.raw()));
        // A light body gets at most its capped mass as impulse.
        if (((static_cast<int64_t>(j2) * (int64_t(1) << 32)) / mc) >> 16 > fixedMul(mc, mc)) {
            j.Normalize();
            j = cm::vec(fixedMul(j.x.raw(), mc), fixedMul(j.y.raw(), mc));
        }
    }
    if (cm::wakeDynamic(p)) {
        const int32_t inv = p->GetInvMass().raw();
        // The impulse goes straight into the linear velocity, so the push adds no spin.
        p->m_linearVelocity += cm::vec(fixedMul(j.x.raw(), inv), fixedMul(j.y.raw(), inv));
    }
    return true;
}

void CompScaler::writeState(b2StateStream& stream) const
{
    // readState must consume the same fields in the same order. The shove circle is left out
    // because shove rewrites it before each query.
    stream.WriteUInt32(m_live[FLAGS]);
    for (int i = SCALE_VALUE; i <= HOLD_RATE; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    stream.WriteUInt32(m_live[SCALE_MODE]);
    for (int32_t v : {m_state.speed, m_state.progress, m_state.currentSize, m_state.state, m_state.startSize,
                      m_state.targetSize, m_state.tickCount, m_state.growLevel}) {
        stream.WriteInt32(v);
    }
}

void CompScaler::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    for (int i = SCALE_VALUE; i <= HOLD_RATE; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    m_live[SCALE_MODE] = stream.ReadUInt32();
    for (int32_t* v : {&m_state.speed, &m_state.progress, &m_state.currentSize, &m_state.state, &m_state.startSize,
                       &m_state.targetSize, &m_state.tickCount, &m_state.growLevel}) {
        *v = stream.ReadInt32();
    }
}

} // namespace kv
