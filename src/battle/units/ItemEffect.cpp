/*
 * Runs one battle item at a time as a small state machine. start resets the state, does the
 * immediate spawning and picks a kind; tick then advances that kind until it sets kind back to 0
 * or another item replaces it. The counters ticks, count, armed and phase are shared by the kinds
 * and mean something different in each. Tethered items also hang a unit on a sinking anchor body
 * in the physics world. Positions, speeds and impulses are raw 16.16 integers, with wrapping
 * arithmetic for most sums.
 */
#include "battle/units/ItemEffect.h"

#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/units/UnitLevels.h"
#include "battle/units/UnitSpawner.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2RopeJoint.h"

namespace kv {

namespace {

constexpr int32_t ITEM_ONE = 0x10000;
constexpr int32_t ITEM_SPAWN_HEIGHT = 10 * ITEM_ONE;
constexpr int32_t ITEM_FALL_SPEED = -20 * ITEM_ONE;

// The meaning depends on the item: a length in ticks for items 3 to 6, a total number of units for
// the spawner items, and the number of gaps in the row for item 12.
int32_t itemEffectValue(int item)
{
    return BattleConfig::getItem(item).m_effectValue;
}

b2Body* itemBodyOf(const GameObject* object)
{
    return object != nullptr && object->physical != nullptr
               ? static_cast<CompPhysical*>(object->physical)->getBody()
               : nullptr;
}

// 64-bit products that wrap instead of overflowing.
int64_t itemMul64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int32_t itemLow32(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Writes the velocity directly and doesn't wake the body, so callers first check that it is
// dynamic and call SetAwake.
void itemAddVelocity(b2Body* body, int32_t dvx, int32_t dvy)
{
    const b2Vec2 v = body->GetLinearVelocity();
    body->m_linearVelocity = b2Vec2(b2Fixed::fromRaw(WrapInt::add(v.x.raw(), dvx)),
                                    b2Fixed::fromRaw(WrapInt::add(v.y.raw(), dvy)));
}

} // namespace

// Only forgets the anchor pointer; removing the body from a living world takes destroyAnchor.
void ItemEffect::clear()
{
    kind = 0;
    phase = 0;
    ticks = 0;
    count = 0;
    armed = 0;
    unitType = 0;
    item = 0;
    level = 0;
    anchor = nullptr;
    unit = nullptr;
    burstX = 0;
    burstY = 0;
}

void ItemEffect::start(Match& match, int newItem, int32_t newLevel, int32_t x, int32_t y)
{
    // Must come before the fields are set, as it would wipe the new item and level. It also gives
    // every kind its counters at zero.
    clear();
    match.world->sounds().playSfx(51, 1.0f, 1.0f, 1.0f);
    item = newItem;
    level = newLevel;
    phase = 1;
    // kind is not the item number: items 0, 2, 13 and 14 share kind 2, and item 12 becomes kind
    // 10. Kinds 7 and 8 have no work in tick and stay set until the next start or clear. An
    // unknown item leaves kind at 0.
    switch (newItem) {
    case 0:
    case 2:
    case 13:
    case 14:
        unitType = newItem == 13 ? 19 : 50;
        match.spawnUnit(-1, unitType, level, x, y, 0, 0);
        // The unit spawned here counts towards the total that tickSpawner compares with the effect
        // value.
        count = 1;
        armed = match.teams[1].score < match.teams[0].score ? 1 : 0;
        kind = 2;
        break;
    case 1:
        attachTether(match, m_spawner.spawnItem(match, 1, -4, 1, 0, x, y, 0, 0), 8 * ITEM_ONE, 14 * ITEM_ONE);
        kind = 1;
        break;
    case 3:
    case 4:
        kind = newItem;
        break;
    case 5:
        if (match.world != nullptr) {
            match.world->setFlags(match.world->flags() | WORLD_FLAG_ITEM5);
        }
        match.world->sounds().playSfx(33, 1.0f, 1.0f, 1.0f);
        match.world->sounds().flashScreen(1.0f);
        kind = 5;
        break;
    case 6:
        match.listener().showMessage(0, "MANA FURY!", -1);
        kind = KIND_FURY;
        break;
    case 7:
    case 10:
    case 11:
    case 15: {
        const int type = newItem == 7 ? 51 : (newItem == 10 ? 52 : (newItem == 11 ? 53 : 54));
        match.spawnUnit(-1, type, 0, x, y, 0, 0);
        match.listener().onUnitLaunched(match.tick, -1, type);
        kind = 7;
        break;
    }
    case 8:
        match.spawnUnit(-1, 55, UnitLevels::cardLevel(55, level), x, y, 0, 0);
        count = 1;
        kind = 8;
        break;
    case 9:
        unit = match.spawnUnit(-1, 57, 0, x, y, 0, 0);
        attachTether(match, unit, ITEM_ONE, 3 * ITEM_ONE);
        kind = 9;
        break;
    case 12:
        kind = 10;
        break;
    default:
        break;
    }
}

// Gives the unit a sideways kick and hangs it by a rope from a new body placed height above it.
// Box2D can't create bodies while its world is stepping, so this has to run outside the step. If
// the unit has no body or fixture, anchor stays null.
void ItemEffect::attachTether(Match& match, GameObject* tethered, int32_t impulse, int32_t height)
{
    b2Body* body = itemBodyOf(tethered);
    b2World* world = match.world != nullptr ? match.world->physics().world() : nullptr;
    if (body == nullptr || world == nullptr || body->GetFixtureList() == nullptr) {
        m_spawner.report("tethered item unit has no body: no tether");
        return;
    }
    // The kick goes towards -x when team 1 leads, and towards +x otherwise, a draw included.
    if (match.teams[1].score > match.teams[0].score) {
        impulse = WrapInt::neg(impulse);
    }
    if (body->GetType() == b2_dynamicBody) {
        body->SetAwake(true);
        // Impulse times inverse mass, both 16.16: 8.0 on a body of mass 2.0 gives 32768 * 524288
        // >> 16 = 262144, or 4.0.
        const int32_t dv = static_cast<int32_t>((int64_t{body->GetInvMass().raw()} * impulse) >> 16);
        itemAddVelocity(body, dv, 0);
    }
    const b2Vec2 p = body->GetPosition();
    b2BodyDef def;
    // A kinematic body ignores gravity and the rope's pull, so the anchor sinks at a steady 2.0 a
    // second whatever hangs from it. As a sensor it also bumps into nothing.
    def.type = b2_kinematicBody;
    def.position = b2Vec2(p.x, b2Fixed::fromRaw(WrapInt::add(p.y.raw(), height)));
    def.awake = true;
    b2Body* created = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = b2Fixed::fromRaw(ITEM_ONE);
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = b2Fixed::fromRaw(13107);
    fixture.isSensor = true;
    created->CreateFixture(&fixture);
    created->SetAwake(true);
    created->SetLinearVelocity(b2Vec2(b2Fixed(), b2Fixed::fromRaw(-2 * ITEM_ONE)));
    anchor = created;

    // The unit hangs from the point r above its centre, r its first shape's radius.
    const int32_t r = body->GetFixtureList()->GetShape()->m_radius.raw();
    const b2Rot& q = body->GetTransform().q;
    b2RopeJointDef rope;
    rope.bodyA = body;
    rope.bodyB = created;
    // The world's up direction turned into the body's own frame, so the rope starts straight above
    // the centre even if the unit spawned tilted.
    rope.localAnchorA = b2Vec2(b2Fixed::fromRaw(static_cast<int32_t>((int64_t{r} * q.s.raw()) >> 16)),
                               b2Fixed::fromRaw(static_cast<int32_t>((int64_t{r} * q.c.raw()) >> 16)));
    // The gap from that point to the anchor's centre: height 14.0 with r = 0.5 gives 13.5.
    rope.maxLength = b2Fixed::fromRaw(WrapInt::sub(height, r));
    rope.collideConnected = false;
    world->CreateJoint(&rope);
}

// Reports the rope to the listener for drawing and stops the anchor once it has sunk below limit.
// The anchor must not be null; both callers check. The joint can be missing, since Box2D removes a
// joint together with either of its bodies.
void ItemEffect::updateTether(Match& match, int32_t limit)
{
    if (anchor->GetJointList() != nullptr) {
        match.listener().onJointLine(anchor->GetJointList()->joint);
    }
    if (anchor->GetPosition().y.raw() < limit && anchor->GetType() != b2_staticBody) {
        anchor->m_linearVelocity = b2Vec2();
    }
}

void ItemEffect::destroyAnchor(Match& match)
{
    if (anchor != nullptr && match.world != nullptr) {
        match.world->physics().destroyBody(anchor);
    }
    anchor = nullptr;
}

void ItemEffect::tick(Match& match)
{
    switch (kind) {
    case 1:
        // Without its anchor (a restored battle) the tether cannot end by
        // itself: it ends now.
        if (anchor == nullptr) {
            kind = 0;
            break;
        }
        updateTether(match, 8 * ITEM_ONE);
        // onTetherCollected only sets the phase; the anchor body is destroyed here, on the next
        // tick.
        if (phase == 2) {
            destroyAnchor(match);
            kind = 0;
        }
        break;
    case 2:
        tickSpawner(match);
        break;
    case 3:
        tickQuake(match);
        break;
    case 4:
        tickRain(match);
        break;
    case 5: {
        const int32_t before = ticks;
        ticks = WrapInt::add(ticks, 1);
        // Compares the count from before the step, so an effect value of 300 ends the effect on
        // the 301st tick.
        if (before >= itemEffectValue(5)) {
            if (match.world != nullptr) {
                // Clears only this item's bit and leaves the other world flags alone.
                match.world->setFlags(match.world->flags() & ~WORLD_FLAG_ITEM5);
            }
            kind = 0;
            match.world->sounds().playSfx(32, 1.0f, 1.0f, 1.0f);
            match.world->sounds().flashScreen(1.0f);
        }
        break;
    }
    case KIND_FURY: {
        const int32_t before = ticks;
        ticks = WrapInt::add(ticks, 1);
        if (before >= itemEffectValue(6)) {
            kind = 0;
        }
        break;
    }
    case 9:
        tickBurst(match);
        break;
    case 10:
        tickRow(match);
        break;
    default:
        break;
    }
}

void ItemEffect::tickSpawner(Match& match)
{
    const int32_t n = item == 14 ? 60 : 10;
    // Spawns on the last tick of each interval. With n = 10 and an effect value of 5, the unit
    // from start is followed by four more, on the 10th, 20th, 30th and 40th ticks, and the effect
    // ends with the last.
    if (ticks % n == n - 1) {
        // Item 14 scatters its units: a draw of 0x40000 gives 4.0 - 8.0 = -4.0. The other items
        // take no random number, which leaves the match's random sequence as it was.
        const int32_t x =
            item == 14 ? WrapInt::sub(static_cast<int32_t>(match.random.rand(0x100000)), 0x80000) : 0;
        match.spawnUnit(-1, unitType, level, x, ITEM_SPAWN_HEIGHT, 0, 0);
        count = WrapInt::add(count, 1);
        match.world->sounds().playUnitSpawnSound(unitType);
    }
    ticks = WrapInt::add(ticks, 1);
    if (count >= itemEffectValue(item)) {
        kind = 0;
    }
}

void ItemEffect::tickQuake(Match& match)
{
    // The shake grows with time, from 30.0 on the first tick to 35.0 after fifty.
    match.world->sounds().shakeCamera(static_cast<float>(ticks) * 0.1f + 30.0f);
    ticks = WrapInt::add(ticks, 1);
    pushUnits(match, 10);
    pushTeamObjects(match, 0, 10);
    pushTeamObjects(match, 1, 10);
    if (ticks > itemEffectValue(3)) {
        kind = 0;
    }
    match.world->sounds().playSfx(50, 1.0f, 1.0f, 1.0f);
}

// Makes grounded dynamic units hop, side 0 drifting towards +x, side 1 towards -x and neutral ones
// straight up. Units in the air are skipped, so the push doesn't build up during a hop. strength
// is in whole units, not 16.16.
void ItemEffect::pushUnits(Match& match, int32_t strength)
{
    if (match.units == nullptr) {
        return;
    }
    for (GameObject* pushed : match.units->units()) {
        b2Body* body = itemBodyOf(pushed);
        if (body == nullptr || !isTouchingGround(body) || body->GetType() != b2_dynamicBody) {
            continue;
        }
        const int32_t d = pushed->side == 0 ? ITEM_ONE : (pushed->side == 1 ? -ITEM_ONE : 0);
        body->SetAwake(true);
        const int32_t vy = body->GetLinearVelocity().y.raw();
        // Takes off about 0.8 of the present vertical speed: at strength 10 a unit falling at 5.0
        // gets 10.0 + 4.0 = 14.0 and leaves at about 9.0.
        const int32_t t = WrapInt::sub(WrapInt::mul(strength, ITEM_ONE),
                                       static_cast<int32_t>(itemMul64(vy, 52428) >> 16));
        const int64_t m = int64_t{body->GetMass().raw()} << 16;
        const int64_t invMass = body->GetInvMass().raw();
        // Multiplying by mass and then by inverse mass nearly cancels out, but each shift drops
        // low bits. Shortening this to d and t would change the exact results.
        const int32_t dvx = itemLow32(itemMul64(itemMul64(m, d) >> 32, invMass) >> 16);
        const int32_t dvy = itemLow32(itemMul64(itemMul64(m, t) >> 32, invMass) >> 16);
        itemAddVelocity(body, dvx, dvy);
    }
}

void ItemEffect::pushTeamObjects(Match& match, int side, int32_t strength)
{
    // The team's three key objects, pushed less the further back they stand.
    for (MatchTeam::TowerSlot& slot : match.teams[side].towerSlots) {
        b2Body* body = itemBodyOf(slot.object);
        if (body != nullptr && isTouchingGround(body) && body->GetType() == b2_dynamicBody) {
            body->SetAwake(true);
            const int32_t f = itemLow32(itemMul64(int64_t{strength} << 16, body->GetMass().raw()) >> 16);
            itemAddVelocity(body, 0, itemLow32(itemMul64(f, body->GetInvMass().raw()) >> 16));
        }
        // Integer halving, done for empty slots too: strength 10 gives the slots 10, 5 and 2.
        strength /= 2;
    }
}

void ItemEffect::tickRain(Match& match)
{
    ticks = WrapInt::add(ticks, 1);
    // With an effect value of 90, units fall at ticks 1, 31, 61 and 91; the last comes just before
    // the check below ends the effect.
    if (ticks % 30 == 1) {
        const int32_t x = WrapInt::sub(static_cast<int32_t>(match.random.rand(0x100000)), 0x80000);
        // Drawn after x; swapping the two draws would change both results for the same seed.
        const int type = match.random.rand(3) != 0 ? 48 : 47;
        match.spawnUnit(-1, type, level, x, ITEM_SPAWN_HEIGHT, 0, ITEM_FALL_SPEED);
        match.world->sounds().playUnitSpawnSound(type);
    }
    if (ticks > itemEffectValue(4)) {
        kind = 0;
    }
}

// Keeps the tether going, and once onBurstUnitKilled has armed it, counts 30 ticks and throws out
// eight items. kind stays 9 afterwards, but with armed at 0 and the anchor gone further ticks do
// nothing.
void ItemEffect::tickBurst(Match& match)
{
    if (anchor != nullptr) {
        updateTether(match, -3 * ITEM_ONE);
    }
    if (armed != 1) {
        return;
    }
    const int32_t before = count;
    count = WrapInt::add(count, 1);
    if (before < 29) {
        return;
    }
    armed = 0;
    for (int i = 0; i < 8; ++i) {
        // Sideways speed is the draw less 5.0, so it goes either way; the upward speed below is
        // never negative.
        const int32_t vx = WrapInt::sub(static_cast<int32_t>(match.random.rand(0xA0000)), 0x50000);
        const int32_t vy = static_cast<int32_t>(match.random.rand(0x140000));
        m_spawner.spawnItem(match, 2, -4, 9, 0, burstX, burstY, vx, vy);
    }
    destroyAnchor(match);
}

void ItemEffect::tickRow(Match& match)
{
    const int32_t n = itemEffectValue(12);
    // Both ends are included, so n = 4 drops five units at x = -8.0, -4.0, 0, 4.0 and 8.0, all in
    // one tick.
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t x = WrapInt::sub(WrapInt::divide(WrapInt::mul(k, 0x100000), n), 0x80000);
        const uint32_t drawn = match.random.rand(10);
        // Each step of the draw adds half a unit to a base of 10.0: a draw of 3 gives 11.5.
        const int32_t y = static_cast<int32_t>((drawn * 0x50000u) / 10u + 0xA0000u);
        match.spawnUnit(-1, 43, level, x, y, 0, ITEM_FALL_SPEED);
    }
    kind = 0;
    match.world->sounds().playSfx(44, 1.0f, 1.0f, 1.0f);
}

void ItemEffect::onBurstUnitKilled(Match&, GameObject* killed)
{
    b2Body* body = itemBodyOf(killed);
    if (body == nullptr) {
        m_spawner.report("burst box without a body: no burst");
        return;
    }
    // An inactive body takes no part in collisions. Its position is saved below because the burst
    // comes 30 ticks later and uses only these numbers, not the killed unit.
    body->SetActive(false);
    armed = 1;
    burstX = body->GetPosition().x.raw();
    burstY = body->GetPosition().y.raw();
}

void ItemEffect::onTetherCollected()
{
    if (anchor != nullptr) {
        phase = 2;
    }
}

// Field order and widths must match readState exactly. The anchor isn't written here; its place is
// given by anchorBodyIndex.
void ItemEffect::writeState(b2StateStream& s, ObjectIndexOf indexOf, void* context) const
{
    s.WriteByte(static_cast<uint8_t>(kind));
    s.WriteByte(static_cast<uint8_t>(phase));
    for (int32_t v : {item, level, ticks, count, armed, unitType, burstX, burstY}) {
        s.WriteInt32(v);
    }
    s.WriteInt32(unit != nullptr && indexOf != nullptr ? indexOf(context, unit) : -1);
}

void ItemEffect::readState(b2StateStream& s, ObjectAt objectAt, void* context)
{
    kind = s.ReadSignedByte();
    phase = s.ReadByte();
    for (int32_t* v : {&item, &level, &ticks, &count, &armed, &unitType, &burstX, &burstY}) {
        *v = s.ReadInt32();
    }
    const int32_t index = s.ReadInt32();
    unit = index >= 0 && objectAt != nullptr ? objectAt(context, index) : nullptr;
    // Call restoreAnchor after this, or its result is lost, and before the next tick, or a kind 1
    // effect ends there.
    anchor = nullptr;
}

// The third body in the list gives 2. A null anchor matches no body and gives -1.
int32_t ItemEffect::anchorBodyIndex(const b2World& world) const
{
    int32_t index = 0;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext(), ++index) {
        if (body == anchor) {
            return index;
        }
    }
    return -1;
}

// Finds the right body only if the list has the same order as when the index was taken, because a
// body added or removed in between shifts the places. A negative index or one past the end leaves
// the anchor null.
void ItemEffect::restoreAnchor(b2World& world, int32_t index)
{
    anchor = nullptr;
    int32_t i = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr && index >= 0; body = body->GetNext(), ++i) {
        if (i == index) {
            anchor = body;
            return;
        }
    }
}

} // namespace kv
