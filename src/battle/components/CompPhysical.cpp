/*
 * Ties a battle object to its Box2D body. Authored values sit in m_saved and working ones in
 * m_live: createPhysics and resetData copy the first over the second, and applyValue pushes one
 * entry of m_live to the body and its fixtures. enable and disable move the body between its
 * authored type and static. The sync methods turn the body's position and angle into the owner's
 * drawn transform, and writeState and readState carry the live values through a snapshot in one
 * shared field order. The body can be absent, so methods check m_body before using it.
 */
#include "battle/components/CompPhysical.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/PhysicsWorld.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/contacts/b2Contact.h"

#include <cmath>
#include <cstring>

namespace kv {

CompPhysical::CompPhysical(GameObject* owner, bool withDefaults) : Component(owner)
{
    if (!withDefaults) {
        return;
    }
    m_saved.flags = 0x3041u;
    m_saved.bodyType = 0;
    m_saved.density = 1.0f;
    m_saved.friction = 0.2f;
    m_saved.restitution = 0.1f;
    m_saved.linearDamping = 0.1f;
    m_saved.angularDamping = 0.1f;
    m_saved.gravityScale = 1.0f;
    m_saved.groupValue = 0.0f;
    m_saved.spinFactor = 0.0f;
    // With no world and no body this only copies the defaults into m_live; the applyValue calls
    // return at once.
    resetData(nullptr);
}

CompPhysical::~CompPhysical() = default;

void CompPhysical::enable(bool byObject)
{
    // A call made for the whole object enables only a component already marked FLAG_STARTED; a
    // direct call sets the mark itself.
    if ((m_live.flags & FLAG_STARTED) == 0 && byObject) {
        return;
    }
    m_live.flags |= FLAG_STARTED;
    // A body type outside 0..2 from a file is left static.
    if (m_body != nullptr && m_live.bodyType > 0 && m_live.bodyType <= 2) {
        m_body->SetType(static_cast<b2BodyType>(m_live.bodyType));
    }
}

void CompPhysical::disable(bool)
{
    // FLAG_STARTED stays set, so a later enable(true) can give the body its type back.
    if (m_body != nullptr && m_body->GetType() != b2_staticBody) {
        m_body->SetType(b2_staticBody);
    }
}

void CompPhysical::createPhysics(GameWorld* world)
{
    if (world == nullptr || world->physics().world() == nullptr) {
        return;
    }
    // Drops runtime changes, FLAG_DESTROYED among them unless the saved flags hold it.
    m_live = m_saved;
    GameObject* owner = getOwner();
    const ObjectTransform& t = owner->initialTransform;
    // A second creation replaces the body instead of leaving the first one orphaned in the world.
    if (m_body != nullptr) {
        world->physics().destroyBody(m_body);
    }
    // Body angles run opposite to the drawn rotation, hence the minus sign, as in resetData.
    m_body = world->physics().createBody(owner, t.position[0], t.position[1], -t.rotation[2]);
    if (m_body == nullptr) {
        return;
    }
    world->physics().createFixtures(owner, m_body, 0.0f, 0.0f, t.scale[0], t.scale[1], 0.0f);
    if (owner->side == 1) {
        m_mirrored = 1;
    }
}

void CompPhysical::destroyPhysics(GameWorld* world)
{
    GameObject* owner = getOwner();
    if (m_body != nullptr) {
        // Destroying a body ends its contacts; with the user data cleared first, a contact
        // listener called then finds no owner through these fixtures.
        for (b2Fixture* f = m_body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            f->SetUserData(nullptr);
        }
        if (world != nullptr && world->physics().world() != nullptr) {
            world->physics().destroyBody(m_body);
        }
        // Cleared even when there is no world to destroy the body in, so later calls take the path
        // without a body.
        m_body = nullptr;
    } else if (owner->physical != nullptr && owner->physical != this) {
        // With no body here, the owner's fixtures may sit on the body of the component in
        // owner->physical. Only fixtures marked with this owner are removed, and the body stays.
        b2Body* body = static_cast<CompPhysical*>(owner->physical)->getBody();
        // Box2D does not allow fixtures to be destroyed while the world is stepping.
        if (body != nullptr && !body->GetWorld()->IsLocked()) {
            b2Fixture* f = body->GetFixtureList();
            while (f != nullptr) {
                // Read before DestroyFixture, which frees f.
                b2Fixture* next = f->GetNext();
                if (f->GetUserData() == owner) {
                    body->DestroyFixture(f);
                }
                f = next;
            }
        }
    }
    // Tells resetData that the body has to be built again.
    m_live.flags |= FLAG_DESTROYED;
    m_recentHits.clear();
}

void CompPhysical::onPreSolve(Match*, GameObject* other, b2Contact* contact, const b2Manifold*)
{
    if (other == nullptr || (m_live.flags & FLAG_ONE_WAY) == 0 || other->physical == nullptr) {
        return;
    }
    const b2Body* body = static_cast<CompPhysical*>(other->physical)->getBody();
    if (body == nullptr) {
        return;
    }
    const int32_t v = body->GetLinearVelocity().x.raw();
    const uint8_t side = static_cast<uint8_t>(getOwner()->side);
    // The other body passes when it moves towards negative x against a non-zero side, or towards
    // positive x against side 0. At side 1 a raw velocity of -65536 passes and 65536 collides; a
    // body at rest collides too. Box2D enables the contact again at its next update, so this is
    // decided anew each time.
    if ((side != 0 && v < 0) || (side == 0 && v > 0)) {
        contact->SetEnabled(false);
    }
}

void CompPhysical::tick(Match*)
{
    if (m_body == nullptr) {
        return;
    }
    m_lastVelocity[0] = m_body->GetLinearVelocity().x.raw();
    m_lastVelocity[1] = m_body->GetLinearVelocity().y.raw();
    // A temporary group ends once the owner has lived 30 ticks. Group index 0 then leaves
    // collisions to the category and mask bits. The test for a non-zero group keeps this from
    // running again on later ticks.
    if ((m_live.flags & FLAG_TEMPORARY_GROUP) != 0 && m_live.groupValue != 0.0f &&
        static_cast<uint32_t>(getOwner()->ticksAlive) >= 30u) {
        m_live.groupValue = 0.0f;
        applyValue(8, 0);
    }
}

void CompPhysical::applyValue(int index, int bit)
{
    // The index follows the field order of the live data: 0 flags, 1 body type, 2 density, up to 8
    // for the group. bit matters only for index 0. Change m_live before calling, since the value
    // is read from there.
    if (m_body == nullptr || index < 0 || index >= 9) {
        return;
    }
    switch (index) {
    case 1:
        // A reset body of an enabled component takes its authored type, so
        // level pieces fall and settle before the battle enables them.
        if ((m_live.flags & FLAG_STARTED) != 0 && m_live.bodyType > 0 && m_live.bodyType <= 2) {
            m_body->SetType(static_cast<b2BodyType>(m_live.bodyType));
        }
        break;
    case 0:
        if (bit == 1) {
            for (b2Fixture* f = m_body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
                f->SetSensor((m_live.flags & FLAG_SENSOR) != 0);
            }
        } else if (bit == 2) {
            m_body->SetBullet((m_live.flags & FLAG_BULLET) != 0);
        } else if (bit == 3) {
            m_body->SetFixedRotation((m_live.flags & FLAG_FIXED_ROTATION) != 0);
        } else if (bit == 4 || bit >= 6) {
            // Bit 4 and bits from 6 up can change the category or mask, so both are rebuilt; bits
            // 0 and 5 push nothing.
            applyCollisionFilter();
        }
        break;
    case 2:
        for (b2Fixture* f = m_body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            f->SetDensity(b2Fixed::fromRaw(fixed(m_live.density)));
        }
        // Box2D keeps the old mass after a density change until this call.
        m_body->ResetMassData();
        break;
    case 3:
    case 4:
        for (b2Fixture* f = m_body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            f->SetFriction(b2Fixed::fromRaw(fixed(m_live.friction)));
            f->SetRestitution(b2Fixed::fromRaw(fixed(m_live.restitution)));
        }
        break;
    case 5:
    case 6:
        m_body->SetLinearDamping(b2Fixed::fromRaw(fixed(m_live.linearDamping)));
        m_body->SetAngularDamping(b2Fixed::fromRaw(fixed(m_live.angularDamping)));
        break;
    case 7:
        m_body->SetGravityScale(b2Fixed::fromRaw(fixed(m_live.gravityScale)));
        break;
    case 8:
        for (b2Fixture* f = m_body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            b2Filter filter = f->GetFilterData();
            // Negated because Box2D fixtures sharing a negative group index do not collide: a
            // group value of 3 becomes index -3.
            filter.groupIndex = static_cast<int16_t>(tickCount(-m_live.groupValue));
            f->SetFilterData(filter);
        }
        break;
    default:
        break;
    }
}

void CompPhysical::applyCollisionFilter()
{
    if (m_body == nullptr) {
        return;
    }
    for (b2Fixture* f = m_body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        // Starting from the current filter keeps the group index set through applyValue(8, 0).
        b2Filter filter = f->GetFilterData();
        filter.categoryBits = getCategoryBits();
        filter.maskBits = getMaskBits();
        f->SetFilterData(filter);
    }
}

bool CompPhysical::isMovingBackward() const
{
    if (m_body == nullptr) {
        return false;
    }
    // Forward is negative x for side 1 and positive x for side 0. A body at rest, or an owner of
    // another side, does not count as moving backward.
    const int32_t vx = m_body->GetLinearVelocity().x.raw();
    if (getOwner()->side == 1) {
        return vx > 0;
    }
    if (getOwner()->side == 0) {
        return vx < 0;
    }
    return false;
}

void CompPhysical::resetData(GameWorld* world)
{
    // Must run before m_live is overwritten below, which can clear FLAG_DESTROYED.
    if (m_body == nullptr && (m_live.flags & FLAG_DESTROYED) != 0 && world != nullptr) {
        createPhysics(world);
    }
    m_live = m_saved;
    // The flags, index 0, are not pushed here. The body type goes before the density, because the
    // mass worked out there depends on the type.
    for (int i = 1; i <= 8; ++i) {
        applyValue(i, 0);
    }
    if (m_body != nullptr) {
        const ObjectTransform& t = getOwner()->initialTransform;
        m_body->SetActive(true);
        m_angleReference = -t.rotation[2];
        const b2Vec2 p(b2Fixed::fromRaw(fixed(t.position[0])), b2Fixed::fromRaw(fixed(t.position[1])));
        // tickCount serves here only to truncate to a raw 16.16 angle: a rotation of 0.5 gives
        // -32768.
        m_body->SetTransform(p, b2Fixed::fromRaw(tickCount(t.rotation[2] * -65536.0f)));
    }
}

void CompPhysical::copySavedData(const Component& source)
{
    if (source.getType() != TYPE) {
        return;
    }
    const CompPhysical& other = static_cast<const CompPhysical&>(source);
    m_saved = other.m_saved;
    // The live values stay as they are until resetData or createPhysics copies the saved ones over
    // them.
    for (int i = 0; i < 3; ++i) {
        m_placementOffset[i] = other.m_placementOffset[i];
    }
}

static void normalisedZRotation(float s, float c, float out[4])
{
    float len2 = s * s + c * c;
    // A pair of length exactly 1 needs no root, and a zero pair passes through undivided.
    if (len2 != 1.0f && len2 > 0.0f) {
        const float len = std::sqrt(len2);
        s /= len;
        c /= len;
    }
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = s;
    out[3] = c;
}

void CompPhysical::applyPlacementOffset()
{
    if (m_body == nullptr) {
        return;
    }
    if (m_placementOffset[0] == 0.0f && m_placementOffset[1] == 0.0f && m_placementOffset[2] == 0.0f) {
        return;
    }
    // The offset is added to where the body is now, so a second call moves it again.
    const b2Vec2 at = m_body->GetPosition();
    const b2Vec2 p(at.x + b2Fixed::fromFloat(m_placementOffset[0]), at.y + b2Fixed::fromFloat(m_placementOffset[1]));
    const float f = (m_body->GetAngle() + b2Fixed::fromFloat(m_placementOffset[2])).toFloat();
    m_body->SetTransform(p, b2Fixed::fromFloat(f));
    GameObject* owner = getOwner();
    // The previous transform takes the moved place too, so it does not keep the place before the
    // shift; its z is left alone.
    owner->previousTransform.position[0] = p.x.toFloat();
    owner->previousTransform.position[1] = p.y.toFloat();
    // A quaternion holds the half angle, and the sign turns the body's angle into the drawn one.
    normalisedZRotation(std::sin(-f * 0.5f), std::cos(-f * 0.5f), owner->previousTransform.rotation);
}

void CompPhysical::syncVisualRotation()
{
    if (m_body == nullptr) {
        return;
    }
    GameObject* owner = getOwner();
    owner->transform.position[0] = m_body->GetPosition().x.toFloat();
    owner->transform.position[1] = m_body->GetPosition().y.toFloat();
    // The body lives in a plane, so depth comes from the initial transform.
    owner->transform.position[2] = owner->initialTransform.position[2];
    const float* b = owner->initialTransform.rotation;
    float* q = owner->transform.rotation;
    // The same bits in give the same rotation out.
    RotationMemo& memo = m_rotationMemo;
    const int32_t angle = m_body->GetAngle().raw();
    uint32_t reference;
    // Comparing bits lets a NaN match itself and tells -0.0 from 0.0, which a float comparison
    // would not.
    std::memcpy(&reference, &m_angleReference, sizeof(reference));
    if (memo.valid && memo.angle == angle && memo.reference == reference &&
        std::memcmp(memo.initial, b, sizeof(memo.initial)) == 0) {
        std::memcpy(q, memo.rotation, sizeof(memo.rotation));
        return;
    }
    const float d = ((-m_body->GetAngle()).toFloat() - m_angleReference) * 0.5f;
    float a[4];
    normalisedZRotation(std::sin(d), std::cos(d), a);
    // Quaternion product a x b: the initial rotation applies first, then the turn about z. q and b
    // must be separate arrays, since b is read after q is partly written.
    q[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    q[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    q[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    q[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    memo.valid = true;
    memo.angle = angle;
    memo.reference = reference;
    std::memcpy(memo.initial, b, sizeof(memo.initial));
    std::memcpy(memo.rotation, q, sizeof(memo.rotation));
}

void CompPhysical::computeVisualTransform(BattleSounds* sounds)
{
    GameObject* owner = getOwner();
    // Without an animation the rotation comes straight from the body; otherwise computePose is
    // given the rotation to fill in.
    if (m_body == nullptr || owner->unitAnimation == nullptr) {
        syncVisualRotation();
        return;
    }
    owner->transform.position[0] = m_body->GetPosition().x.toFloat();
    owner->transform.position[1] = m_body->GetPosition().y.toFloat();
    owner->transform.position[2] = owner->initialTransform.position[2];
    static_cast<CompUnitAnimation*>(owner->unitAnimation)
        ->computePose(m_body, owner->transform.position, m_mirrored == 1, sounds, owner->transform.rotation);
}

void CompPhysical::writeState(b2StateStream& s) const
{
    // readState must read these fields in the same order and widths. The rotation memo is left
    // out, as it is checked against its inputs before use.
    s.WriteUInt32(m_live.flags);
    s.WriteInt32(m_live.bodyType);
    const float words[8] = {m_live.density, m_live.friction, m_live.restitution, m_live.linearDamping,
                            m_live.angularDamping, m_live.gravityScale, m_live.groupValue, m_live.spinFactor};
    for (float w : words) {
        s.WriteFloat(w);
    }
    s.WriteInt32(m_mirrored);
    s.WriteFloat(m_angleReference);
    s.WriteInt32(m_lastVelocity[0]);
    s.WriteInt32(m_lastVelocity[1]);
    s.WriteInt32(static_cast<int32_t>(m_recentHits.size()));
    for (const RecentHit& h : m_recentHits) {
        s.WriteInt16(h.unitId);
        s.WriteInt16(h.tick);
    }
}

void CompPhysical::readState(b2StateStream& s)
{
    // Only the fields are restored; nothing is pushed to the body here.
    m_live.flags = s.ReadUInt32();
    m_live.bodyType = s.ReadInt32();
    float* words[8] = {&m_live.density, &m_live.friction, &m_live.restitution, &m_live.linearDamping,
                       &m_live.angularDamping, &m_live.gravityScale, &m_live.groupValue, &m_live.spinFactor};
    for (float* w : words) {
        *w = s.ReadFloat();
    }
    m_mirrored = s.ReadInt32();
    m_angleReference = s.ReadFloat();
    m_lastVelocity[0] = s.ReadInt32();
    m_lastVelocity[1] = s.ReadInt32();
    const int32_t n = s.ReadInt32();
    m_recentHits.clear();
    // Each entry takes 4 bytes: a count past the rest of the stream is refused.
    if (n < 0 || static_cast<int64_t>(n) * 4 > s.GetRemaining()) {
        // A zero count means an empty list and is no failure, even if the stream has nothing left;
        // a refused count leaves the list empty as well.
        if (n != 0) {
            s.SetFailed();
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        RecentHit h;
        h.unitId = s.ReadInt16();
        h.tick = s.ReadInt16();
        m_recentHits.push_back(h);
    }
}

} // namespace kv
