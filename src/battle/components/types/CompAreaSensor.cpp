/*
 * Turns a falling object into a standing area and reports who enters and leaves it. The first
 * suitable low contact sets the deployed flag, and createPhysics then swaps the body's first
 * fixture for a tagged sensor whose shape depends on the kind. Later contacts of that sensor are
 * sorted by kind and side into the world's effect lists. The flag must be set before
 * createPhysics, which otherwise just remembers the world.
 */
#include "battle/components/types/CompAreaSensor.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/StateRecord.h"
#include "battle/components/types/CompParticle.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/AreaEffects.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

namespace kv {

namespace {

// Stream order and byte order of the live words; writing and reading share this table so they
// cannot drift apart.
constexpr RecordSlot kAreaRecord[] = {{CompAreaSensor::FLAGS, RecordField::BE32},
                                      {CompAreaSensor::KIND, RecordField::BE32},
                                      {CompAreaSensor::RADIUS, RecordField::LE32}};

// Takes raw 16.16 values, so 65536 is one world unit.
b2Vec2 areaPoint(int32_t x, int32_t y)
{
    return b2Vec2(b2Fixed::fromRaw(x), b2Fixed::fromRaw(y));
}

} // namespace

CompAreaSensor::CompAreaSensor(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({0, 0, 6.0f});
}

void CompAreaSensor::copySavedData(const Component& source)
{
    // The live words are left as they were when the copy reports failure.
    if (copySavedFrom(source)) {
        copySavedToLive();
    }
}

void CompAreaSensor::createPhysics(GameWorld* world)
{
    if (world != nullptr) {
        // Kept even when nothing is built yet: onContact and destroyPhysics fall back on it when
        // they are given no match or world.
        m_world = world;
    }
    if ((m_live[FLAGS] & FLAG_DEPLOYED) == 0 || world == nullptr) {
        return;
    }
    GameObject* owner = getOwner();
    CompPhysical* physical = static_cast<CompPhysical*>(owner->physical);
    b2Body* body = physical != nullptr ? physical->getBody() : nullptr;
    if (body == nullptr) {
        return;
    }
    owner->stateHalf &= static_cast<uint16_t>(~0x8u);
    world->registerAreaSensor(this);
    physical->live().flags &= ~(0x2000u | 0x4000u);
    physical->applyCollisionFilter();

    const int32_t r = fixed(liveValue(RADIUS));
    const int32_t kind = static_cast<int32_t>(m_live[KIND]);
    Component* particle = owner->getComponent(CompParticle::TYPE);
    // Both shapes live until the end of the function because def.shape points at one of them;
    // Box2D clones the shape in CreateFixture. Kinds other than DAMAGE and BEAM keep the circle.
    b2CircleShape circle;
    b2PolygonShape box;
    const b2Shape* shape = &circle;
    int32_t angle = 0;
    circle.m_radius = b2Fixed::fromRaw(r);
    if (kind == DAMAGE) {
        // A flat box 2r wide, from 0.5 below the body to 1.5 above it; radius 6 gives 12 by 2.
        const b2Vec2 v[4] = {areaPoint(-r, -32768), areaPoint(r, -32768), areaPoint(r, 98304), areaPoint(-r, 98304)};
        box.Set(v, 4);
        shape = &box;
        if (particle != nullptr) {
            particle->setLiveWord(CompParticle::EFFECT, 20);
        }
        // All three transforms are set, so no start or previous pose keeps an older scale.
        for (ObjectTransform* t : {&owner->initialTransform, &owner->transform, &owner->previousTransform}) {
            t->scale[0] = t->scale[1] = t->scale[2] = 1.0f;
        }
        owner->stateHalf &= static_cast<uint16_t>(~0x200u);
        const float at[3] = {body->GetPosition().x.toFloat(), body->GetPosition().y.toFloat(), 0.0f};
        if (world->match() != nullptr && world->match()->getMatch() != nullptr) {
            world->match()->getMatch()->listener().onSpawnEffect(9, world, at, 1.0f, 1.0f);
        } else {
            world->listener().onSpawnEffect(9, world, at, 1.0f, 1.0f);
        }
    } else if (kind == BEAM) {
        // A trapezoid: 2.0 wide at the bottom, 6.0 at the top, standing on its base.
        const int32_t lift = static_cast<int32_t>(int64_t{r} - 32768);
        // The lift puts the base at -0.5 whatever the radius, and the top at 2r - 0.5: radius 6
        // gives 11.5. The 64-bit sums keep a large radius from overflowing midway.
        const b2Vec2 v[4] = {areaPoint(-65536, static_cast<int32_t>(-int64_t{r} + lift)),
                             areaPoint(65536, static_cast<int32_t>(-int64_t{r} + lift)),
                             areaPoint(196608, static_cast<int32_t>(int64_t{r} + lift)),
                             areaPoint(-196608, static_cast<int32_t>(int64_t{r} + lift))};
        box.Set(v, 4);
        shape = &box;
        if (particle != nullptr) {
            particle->setLiveWord(CompParticle::EFFECT, 21);
        }
        // The beam leans by 0.4 radians; a positive angle is counterclockwise, so side 1 leans
        // towards negative x.
        angle = owner->side == 1 ? 26214 : -26214;
    }
    b2FixtureDef def;
    def.shape = shape;
    def.density = b2Fixed::fromRaw(6553);
    def.friction = b2Fixed();
    def.restitution = b2Fixed();
    // A sensor reports overlaps without pushing anything. Mask 7 accepts categories 1, 2 and 4.
    def.isSensor = true;
    def.filter.categoryBits = 2;
    def.filter.maskBits = 7;
    def.userData = owner;
    // Removes just the first fixture in the list. Box2D does not allow fixtures to be created or
    // destroyed during a step, so this function has to run outside it.
    if (b2Fixture* first = body->GetFixtureList()) {
        body->DestroyFixture(first);
    }
    // Keeps x but moves the body to the fixed deployed height before the area is attached.
    body->SetTransform(b2Vec2(body->GetPosition().x, b2Fixed::fromRaw(DEPLOYED_Y)), b2Fixed::fromRaw(angle));
    b2Fixture* area = body->CreateFixture(&def);
    // onContact finds the area by this tag.
    area->SetUserTag(FIXTURE_TAG);
    world->sounds().playUnitAttachSound(owner->unitType);
    world->sounds().updateLoopSound(owner, 1.0f);
    for (Component* c : owner->components) {
        c->disable(true);
    }
}

void CompAreaSensor::destroyPhysics(GameWorld* world)
{
    // The remembered world lets the cleanup work when the caller passes null; with neither there
    // is nothing to undo.
    GameWorld* w = world != nullptr ? world : m_world;
    if (w == nullptr) {
        return;
    }
    w->areaEffects().removeSensor(this);
    w->unregisterAreaSensor(this);
}

int CompAreaSensor::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    GameObject* owner = getOwner();
    GameWorld* world = match != nullptr ? match->world : m_world;
    if (world == nullptr || (owner->flags & GameObject::FLAG_REMOVING) != 0) {
        return 0;
    }
    const uint32_t flags = m_live[FLAGS];
    if ((flags & FLAG_DEPLOYED) == 0) {
        // Deploys on a solid contact that is not an end event and whose first point is at
        // DEPLOY_BELOW or lower. With FLAG_TERRAIN_ONLY, contacts with another object do not
        // count.
        if (event.kind == ContactEvent::END || ((flags & FLAG_TERRAIN_ONLY) != 0 && other != nullptr) ||
            event.sensor != 0 || event.worldManifold().points[0].y.raw() > DEPLOY_BELOW) {
            return 0;
        }
        m_live[FLAGS] |= FLAG_DEPLOYED;
        createPhysics(world);
        // The contact that triggers deployment is used up here and does not count as entering the
        // area.
        return 0;
    }
    // Compared by address: a fixture named by an older event of this step may be gone.
    const b2Fixture* area = nullptr;
    if (const b2Body* body = owner->physical != nullptr ? static_cast<CompPhysical*>(owner->physical)->getBody()
                                                        : nullptr) {
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr && area == nullptr; f = f->GetNext()) {
            area = f->GetUserTag() == FIXTURE_TAG && f->IsSensor() ? f : nullptr;
        }
    }
    // Events from the replaced fixture fail the address test, so they cannot put anything on a
    // list.
    if (other == nullptr || other->side < -1 || area == nullptr || event.fixtureA != area) {
        return 0;
    }
    const int kind = static_cast<int>(m_live[KIND]);
    AreaEffects& effects = world->areaEffects();
    AreaEffects::List list;
    // A beam takes in both sides, healing only the owner's side, damage and suspension only other
    // sides. Any other pairing is ignored.
    if (other->side == owner->side) {
        if (kind == BEAM) {
            list = AreaEffects::BEAM;
        } else if (kind == HEAL) {
            list = AreaEffects::HEAL;
        } else {
            return 0;
        }
    } else if (kind == BEAM) {
        list = AreaEffects::BEAM;
    } else if (kind == DAMAGE) {
        list = AreaEffects::DAMAGE;
    } else if (kind == SUSPEND) {
        list = AreaEffects::SUSPEND;
    } else {
        return 0;
    }
    if (event.kind == ContactEvent::BEGIN) {
        // enter stands first in the condition because it must run for each list, not just for
        // SUSPEND. Gravity is switched off only if it returns true.
        if (effects.enter(list, this, other) && list == AreaEffects::SUSPEND) {
            if (b2Body* body = other->physical != nullptr ? static_cast<CompPhysical*>(other->physical)->getBody()
                                                          : nullptr) {
                body->SetGravityScale(b2Fixed());
            }
            other->flags |= AreaEffects::FLAG_SUSPENDED;
        }
    } else if (event.kind == ContactEvent::END) {
        // Leaving is reported by list and object alone, without naming this sensor.
        effects.leave(list, other);
    }
    return 0;
}

void CompAreaSensor::writeState(b2StateStream& stream) const
{
    writeRecord(*this, stream, kAreaRecord);
}

void CompAreaSensor::readState(b2StateStream& stream)
{
    // Restores the three words only; no fixture is built here, even if the deployed flag comes
    // back set.
    readRecord(*this, stream, kAreaRecord);
}

} // namespace kv
