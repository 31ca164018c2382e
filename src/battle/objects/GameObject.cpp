/*
 * Runs the object's own part of the battle and passes the rest to its components in array order.
 * Health belongs to the object that root points at, so a hit on a part is charged to the whole
 * unit. initialTransform is the stored pose: reset, physics creation and readState copy it into
 * transform and previousTransform, and computeRenderMatrix blends from the previous transform to
 * the new one. A part's matrix is multiplied onto its root's, so the root has to be computed
 * first. writeState and readState must keep the same fields in the same order.
 */
#include "battle/objects/GameObject.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/components/ComponentFactory.h"
#include "battle/world/ContactEvent.h"
#include "battle/components/types/CompAnimSimple.h"
#include "battle/components/types/CompLeader.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"

#include <cmath>
#include <cstring>

namespace kv {

static void setIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i) {
        // The diagonal of a 4×4 array sits at indices 0, 5, 10 and 15, the multiples of 5.
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

// An object starts as its own root, so damage and drawing work on it before attachChildObject
// makes it part of another.
GameObject::GameObject() : root(this)
{
    components.reserve(2);
    setIdentity(renderMatrix);
}

// Frees no component, since the vector holds plain pointers: destroy with bit 0 of releaseFlags
// has to run first.
GameObject::~GameObject() = default;

// Linear search that returns the first match in array order; a second component of the same type
// is not reachable this way.
Component* GameObject::getComponent(int type) const
{
    for (Component* c : components) {
        if (c->getType() == type) {
            return c;
        }
    }
    return nullptr;
}

bool GameObject::addComponent(Component* component)
{
    if (component == nullptr || componentCount() >= MAX_COMPONENTS) {
        return false;
    }
    components.push_back(component);
    // Types 0, 2 and 27 are also kept in direct pointers, which spare tick and destroy a search. A
    // later component of the same type takes over the pointer, and whoever empties the array must
    // null all three.
    switch (component->getType()) {
    case 0:
        physical = component;
        break;
    case 2:
        visual = component;
        break;
    case 27:
        unitAnimation = component;
        break;
    default:
        break;
    }
    updateCategoryMask();
    return true;
}

void GameObject::updateCategoryMask()
{
    categoryMask = 0;
    for (const Component* c : components) {
        // One bit per category: category 6 sets 0x40, the bit computeRenderMatrix tests before it
        // searches for an animation. The mask with 31 keeps the shift within the 32 bits.
        categoryMask |= 1u << (static_cast<uint32_t>(c->getCategory()) & 31u);
    }
}

void GameObject::start()
{
    for (Component* c : components) {
        c->enable(true);
    }
}

void GameObject::stop()
{
    for (Component* c : components) {
        c->disable(true);
    }
}

void GameObject::createPhysics(GameWorld* world)
{
    for (Component* c : components) {
        c->createPhysics(world);
    }
    // The object starts from its stored pose with no movement to blend, because both transforms
    // are equal.
    transform = initialTransform;
    previousTransform = initialTransform;
}

void GameObject::createJoints(GameWorld* world)
{
    for (Component* c : components) {
        // Category 2 components are the joints. They can be built and torn down apart from the
        // others through the same createPhysics and destroyPhysics calls.
        if (c->getCategory() == 2) {
            c->createPhysics(world);
        }
    }
}

void GameObject::destroyJoints(GameWorld* world)
{
    for (Component* c : components) {
        if (c->getCategory() == 2) {
            c->destroyPhysics(world);
        }
    }
}

// Teardown in a fixed order: mark, tell the listener, take down physics, then release the
// components if asked. Without bit 0 the components stay owned by the object and its pointers stay
// valid.
void GameObject::destroy(GameWorld* world, ObjectRegistry* registry, uint32_t releaseFlags)
{
    flags |= FLAG_REMOVING;
    // The listener hears of the removal while the components still exist, and only for an object
    // that has a visual proxy, a visual component and a world.
    if (visualProxy != -1 && visual != nullptr && world != nullptr) {
        world->listener().onObjectRemoved(world, this);
    }
    // Physics goes in a loop of its own, so no component is freed while a later one still has its
    // physics to destroy.
    for (Component* c : components) {
        c->destroyPhysics(world);
    }
    if ((releaseFlags & 1u) != 0) {
        for (Component* c : components) {
            if (registry != nullptr) {
                destroyComponent(*registry, world, c);
            } else {
                // Without a registry there is nothing to unfile the component from, so it is
                // deleted directly.
                delete c;
            }
        }
        components.clear();
        // These three point into the array just freed and would dangle.
        physical = nullptr;
        visual = nullptr;
        unitAnimation = nullptr;
    }
}

void GameObject::attachToMatch(Match* match)
{
    for (Component* c : components) {
        c->attachToMatch(match);
    }
}

void GameObject::detachFromMatch(Match* match)
{
    for (Component* c : components) {
        c->detachFromMatch(match);
    }
}

void GameObject::resetData(GameWorld* world)
{
    // 0x211 belongs to objects whose visual has a render object; none exist headless.
    flags = 0x201;
    transform = initialTransform;
    previousTransform = initialTransform;
    for (Component* c : components) {
        c->resetData(world);
    }
}

void GameObject::tick(Match* match)
{
    for (Component* c : components) {
        c->tick(match);
    }
    // The age is counted up as unsigned, where wrapping is defined; the value before the step
    // drives the boost below.
    const uint32_t a = static_cast<uint32_t>(age);
    age = static_cast<int32_t>(a + 1u);
    b2Body* body = physical != nullptr ? static_cast<CompPhysical*>(physical)->getBody() : nullptr;
    if (a + 1u < 91u && body != nullptr) {
        // Spawn boost: about twice the mass at age 0, falling linearly to the own mass at 90.
        const b2Fixed m = body->GetMass();
        const b2Vec2 c = body->GetLocalCenter();
        const b2Fixed inertia = body->m_I;
        // The body's own mass is taken once, before the first boost changes what GetMass returns.
        // Zero means not taken yet. The value is part of the saved state, so an object restored in
        // mid-boost keeps scaling from its own mass.
        if (baseMass.raw() == 0) {
            baseMass = m;
        }
        // 16.16 form of (89 - a) / 90. At a = 0 it is 64807, a factor of about 1.989; at a = 44 it
        // is exactly half, a factor of 1.5; at a = 89 it is 0, which leaves the body at baseMass.
        const int64_t shifted = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(89) - static_cast<int64_t>(a)) << 48);
        const int32_t q = static_cast<int32_t>((shifted / 0x5A0000) >> 16);
        const int64_t product = static_cast<int64_t>(0x10000 + q) * static_cast<int64_t>(baseMass.raw());
        b2MassData data;
        data.mass = b2Fixed::fromRaw(static_cast<int32_t>(product >> 16));
        data.center = c;
        // Squared distance of the mass centre from the body origin in 16.16, summed as unsigned so
        // that a carry wraps instead of overflowing.
        const int32_t cc = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>((static_cast<int64_t>(c.x.raw()) * c.x.raw()) >> 16)) +
                                                static_cast<uint32_t>(static_cast<int32_t>((static_cast<int64_t>(c.y.raw()) * c.y.raw()) >> 16)));
        // The inertia about the centre stays: moved to the origin with the new
        // mass, which the body takes off again. Moved with the old mass it
        // fell below zero for a body whose centre is far from its origin (a
        // tower standing on its base at double mass) and spun it away.
        data.I = inertia + b2Fixed::fromRaw(static_cast<int32_t>((static_cast<int64_t>(cc) * data.mass.raw()) >> 16));
        body->SetMassData(&data);
    }
    ticksAlive += 1;
    ticksSinceHit += 1;
}

void GameObject::preSolve(Match* match, GameObject* other, b2Contact* contact, const b2Manifold* oldManifold)
{
    for (Component* c : components) {
        c->onPreSolve(match, other, contact, oldManifold);
    }
}

void GameObject::handleContact(Match* match, GameObject* other, const ContactEvent& event)
{
    // The unit rules saw the event before (the match's impact hook).
    if (event.kind == ContactEvent::IMPACT && (levelFlags & LEVEL_SOLVED_CONTACTS) == 0) {
        // Repeated impacts stop here unless the level flag asks for them; other kinds of event
        // pass on.
        return;
    }
    for (Component* c : components) {
        // The first non-zero answer ends the delivery, so the order in which components were added
        // decides who sees the contact first.
        if (c->onContact(match, other, event) != 0) {
            return;
        }
    }
}

// Charges the damage to the root and returns true only for the hit that brings its health to zero.
// With 30 health, a hit of 50 leaves 0 and returns true; the next hit finds no health left and
// returns false, so a death is reported once.
bool GameObject::applyDamage(Match*, int32_t amount, uint32_t damageFlags, bool report)
{
    if (amount == 0) {
        return false;
    }
    GameObject* r = root;
    if ((damageFlags & 1u) == 0 && (r->levelFlags & LEVEL_DAMAGE_IMMUNE) != 0) {
        return false;
    }
    // The match's damage report would go here; it has no effect.
    if (r->health <= 0) {
        return false;
    }
    r->health -= amount;
    // Set before the death check, so the killing hit flashes too, while damagedByHit below is only
    // for survivors.
    r->hitFlash = 1.0f;
    if (r->health <= 0) {
        r->health = 0;
        return true;
    }
    if (report) {
        r->damagedByHit = true;
    }
    return false;
}

// out := a × b, 4×4 column-major; out may not alias a or b.
static void multiplyRenderMatrices(const float a[16], const float b[16], float out[16])
{
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // In column-major storage the element at row r and column c is at c * 4 + r. The
                // product applies b first and a second.
                sum += a[k * 4 + row] * b[col * 4 + k];
            }
            out[col * 4 + row] = sum;
        }
    }
}

// Turns a unit quaternion x, y, z, w into a column-major 3×3 rotation: r[0] to r[2] is the turned
// x axis. The formula does not normalise, so another length would distort the result.
static void quaternionMatrix(const float q[4], float r[9])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    r[0] = 1.0f - 2.0f * (y * y + z * z);
    r[1] = 2.0f * (x * y + z * w);
    r[2] = 2.0f * (x * z - y * w);
    r[3] = 2.0f * (x * y - z * w);
    r[4] = 1.0f - 2.0f * (x * x + z * z);
    r[5] = 2.0f * (y * z + x * w);
    r[6] = 2.0f * (x * z + y * w);
    r[7] = 2.0f * (y * z - x * w);
    r[8] = 1.0f - 2.0f * (x * x + y * y);
}

// Position and scale are blended by alpha, the rotation is taken as given. With a previous x of 1,
// a new x of 2 and alpha 0.25, the object is drawn at 1.25. The call also moves the transform
// history on, so it is not a pure query.
void GameObject::computeRenderMatrix(const float position[3], const float rotation[4], const float scale[3], float alpha)
{
    float r[9];
    quaternionMatrix(rotation, r);
    // Column-major: column i is the rotated axis i scaled by S[i].
    for (int col = 0; col < 3; ++col) {
        const float s = scale[col] * alpha + previousTransform.scale[col] * (1.0f - alpha);
        for (int row = 0; row < 3; ++row) {
            renderMatrix[col * 4 + row] = r[col * 3 + row] * s;
        }
        renderMatrix[col * 4 + 3] = 0.0f;
    }
    // The translation stays zero during the animation product and is written afterwards, so the
    // animation matrix turns the object about its own origin and cannot move it.
    renderMatrix[12] = renderMatrix[13] = renderMatrix[14] = 0.0f;
    renderMatrix[15] = 1.0f;
    if ((categoryMask & (1u << 6)) != 0) {
        if (const Component* anim = getComponent(CompAnimSimple::TYPE)) {
            float turned[16];
            multiplyRenderMatrices(renderMatrix, static_cast<const CompAnimSimple*>(anim)->matrix(), turned);
            std::memcpy(renderMatrix, turned, sizeof(turned));
        }
    }
    for (int row = 0; row < 3; ++row) {
        renderMatrix[12 + row] = position[row] * alpha + previousTransform.position[row] * (1.0f - alpha);
    }
    renderMatrix[15] = 1.0f;
    // The old transform becomes the start of the next blend. This has to follow the blending
    // above, which still reads previousTransform.
    previousTransform = transform;
    std::memcpy(transform.position, position, sizeof(transform.position));
    std::memcpy(transform.rotation, rotation, sizeof(transform.rotation));
    std::memcpy(transform.scale, scale, sizeof(transform.scale));
}

void GameObject::computeChildRenderMatrix(float alpha)
{
    float local[16];
    const Component* leader = root != this && root != nullptr ? root->getComponent(CompLeader::TYPE) : nullptr;
    if (leader != nullptr) {
        // A leader's pieces draw with the matrix its animation fills in.
        std::memcpy(local, static_cast<const CompLeader*>(leader)->matrix(), sizeof(local));
    } else {
        // With both ends of the blend equal, alpha has no effect on a part: it is drawn exactly at
        // its current transform.
        previousTransform = transform;
        initialTransform = transform;
        // A copy is needed because computeRenderMatrix copies its arguments into transform, and
        // source and target would be the same memory.
        const ObjectTransform t = transform;
        computeRenderMatrix(t.position, t.rotation, t.scale, alpha);
        if (root == this) {
            return;
        }
        // The product below writes renderMatrix, so the local matrix has to be held elsewhere.
        std::memcpy(local, renderMatrix, sizeof(local));
    }
    multiplyRenderMatrices(root->renderMatrix, local, renderMatrix);
}

// Must leave the transforms as computeChildRenderMatrix does, including the leader case, where
// that method does not touch them.
void GameObject::settleChildTransform()
{
    if (root != this && root != nullptr && root->getComponent(CompLeader::TYPE) != nullptr) {
        return;
    }
    previousTransform = transform;
    initialTransform = transform;
}

static void writeTransform(b2StateStream& s, const ObjectTransform& t)
{
    for (float v : t.position) {
        s.WriteFloat(v);
    }
    for (float v : t.rotation) {
        s.WriteFloat(v);
    }
    for (float v : t.scale) {
        s.WriteFloat(v);
    }
}

static void readTransform(b2StateStream& s, ObjectTransform& t)
{
    for (float& v : t.position) {
        v = s.ReadFloat();
    }
    for (float& v : t.rotation) {
        v = s.ReadFloat();
    }
    for (float& v : t.scale) {
        v = s.ReadFloat();
    }
}

void GameObject::writeState(b2StateStream& s) const
{
    s.WriteUInt16(levelFlags);
    s.WriteByte(static_cast<uint8_t>(side));
    s.WriteByte(static_cast<uint8_t>(unitType));
    s.WriteByte(static_cast<uint8_t>(level));
    s.WriteInt32(resourceIndex);
    // The length goes into one byte, so a name of 300 characters is stored as its first 255.
    const size_t n = name.size() > 255 ? 255 : name.size();
    s.WriteByte(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        s.WriteByte(static_cast<uint8_t>(name[i]));
    }
    // The drawing cache's bit stays out: every read sets it, so a restored
    // object writes the same record as its original.
    s.WriteUInt32(flags & ~FLAG_MATRIX_DIRTY);
    s.WriteInt32(ticksAlive);
    s.WriteInt32(ticksSinceHit);
    s.WriteInt32(age);
    s.WriteInt32(health);
    s.WriteInt32(reserved);
    writeTransform(s, initialTransform);
    s.WriteFixed(fixedScale);
    s.WriteFixed(baseMass);
}

void GameObject::readState(b2StateStream& s)
{
    levelFlags = s.ReadUInt16();
    side = s.ReadSignedByte();
    unitType = s.ReadSignedByte();
    level = s.ReadSignedByte();
    resourceIndex = s.ReadInt32();
    const uint8_t n = s.ReadByte();
    name.clear();
    // A failed stream ends the loop early instead of filling the name with bytes that were not
    // there.
    for (uint8_t i = 0; i < n && !s.HasFailed(); ++i) {
        name.push_back(static_cast<char>(s.ReadByte()));
    }
    flags = s.ReadUInt32();
    ticksAlive = s.ReadInt32();
    ticksSinceHit = s.ReadInt32();
    age = s.ReadInt32();
    health = s.ReadInt32();
    reserved = s.ReadInt32();
    readTransform(s, initialTransform);
    fixedScale = s.ReadFixed();
    baseMass = s.ReadFixed();
    // The record holds one transform only, so the current and previous ones start from it.
    transform = initialTransform;
    previousTransform = initialTransform;
    flags |= FLAG_MATRIX_DIRTY;
}

} // namespace kv
