/*
 * Runs a battle world's life cycle: loading a level, stepping it, drawing set-up and removing
 * objects. A step lets the match update its units, advances physics, gathers the frame and then
 * frees what was queued for removal. Destruction has two stages, since destroyObject only detaches
 * and queues an object while flushRemovals frees it, so pointers stay valid until the end of the
 * step. Links between components and their targets, area effects and visual proxies are undone
 * before the memory goes. The remaining code answers nearest-unit queries in 16.16 fixed point and
 * turns camera and screen positions into world positions. Where no listener, view, camera or sound
 * object is installed, built-in defaults take the calls.
 */
#include "battle/world/GameWorld.h"

#include "battle/components/types/CompParticle.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/components/ComponentFactory.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/GameObjectFactory.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/ResourceSource.h"
#include "battle/world/TimedEffectSink.h"
#include "battle/world/WorldMatch.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/system/AppError.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

#include <cstdio>

namespace kv {

GameWorld::GameWorld() = default;

GameWorld::~GameWorld()
{
    // The destructor repeats the whole sequence even after an explicit shutdown; by then the
    // object lists are empty, so nothing is freed twice.
    shutdown();
}

void GameWorld::init(const ResourceSource* resources, bool withGroundBody, WorldMatch* match)
{
    // Set ahead of the physics set-up, which is handed the same match pointer. It may be null for
    // a scene without a match, so later uses of m_match test it first.
    m_match = match;
    m_groupCounter = 0;
    m_physics.setResources(resources);
    m_physics.init(this, match);
    m_active.init();
    if (withGroundBody) {
        m_physics.createGroundBody();
    }
    m_objects.reserve(128);
}

// Frees the objects while the physics world still exists, because freeing them works through this
// world. Links are dropped first without telling their components, as both ends are about to go.
void GameWorld::shutdown()
{
    m_objectLinks.clear();
    // Queued objects can still be listed in m_objects. Flushing takes them out of that list, so
    // the loop below does not free them a second time.
    flushRemovals();
    for (GameObject* object : m_objects) {
        freeGameObject(m_registry, this, object);
    }
    m_objects.clear();
    m_active.deinit();
    m_physics.deinit();
    m_signals.shutdown();
    m_areaSensors.clear();
    m_areaEffects.clear();
}

void GameWorld::onBattleEnded(Match* match)
{
    // The listener is called while the tower slots are still filled; they are cleared afterwards.
    listener().onBattleEnded(match);
    if (m_match != nullptr) {
        m_match->clearTowerSlots();
    }
}

// The list belongs to the caller and need not be m_objects. An object kept in another list is not
// visited by the loops over m_objects, such as resetPhysics and findObject.
GameObject* GameWorld::createObject(std::vector<GameObject*>& list, int32_t resourceIndex,
                                    const ObjectTransform& transform, bool withVisual, int32_t id)
{
    GameObject* object = createGameObject(m_registry, list, resourceIndex, transform, id);
    if (withVisual) {
        object->addComponent(createComponent(m_registry, object, 2, 0, true));
    }
    return object;
}

// Compares names one by one, so the cost grows with the number of objects. When several share a
// name, the first in the current list order is returned, and removals can change that order.
GameObject* GameWorld::findObject(const std::string& name) const
{
    for (GameObject* object : m_objects) {
        if (object->name == name) {
            return object;
        }
    }
    return nullptr;
}

// Same effect as attachObject but with the parameters the other way round: here the child comes
// first. Both arguments have the same type, so the compiler does not catch a swap.
void GameWorld::attachChild(GameObject* child, GameObject* parent)
{
    attachChildObject(child, parent);
}

void GameWorld::attachObject(GameObject* parent, GameObject* child)
{
    attachChildObject(child, parent);
}

// Makes the object its own root and takes away its head mark, so resetPhysics will no longer call
// createPhysics on it. The dirty flag makes its matrix be worked out afresh instead of keeping the
// one derived from the parent.
void GameWorld::detachObject(GameObject* object)
{
    object->root = object;
    object->levelFlags &= static_cast<uint16_t>(~GameObject::LEVEL_HEAD);
    object->flags |= GameObject::FLAG_MATRIX_DIRTY;
}

void GameWorld::registerAreaSensor(CompAreaSensor* sensor)
{
    m_areaSensors.push_back(sensor);
}

// Erases the first match and keeps the order of the others; an unknown sensor is ignored.
// Registering does not check for duplicates, so a sensor registered twice must be unregistered
// twice.
void GameWorld::unregisterAreaSensor(CompAreaSensor* sensor)
{
    for (size_t i = 0; i < m_areaSensors.size(); ++i) {
        if (m_areaSensors[i] == sensor) {
            m_areaSensors.erase(m_areaSensors.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Works in separate passes over the whole list, because each pass relies on what the one before
// did to every object. Merging the loops would let an object be handled while its neighbours are
// still in their old state.
void GameWorld::resetPhysics()
{
    for (GameObject* object : m_objects) {
        if (object->physical != nullptr) {
            object->stop();
            object->resetData(this);
        }
    }
    // Joints wait until the physical objects have been reset, so none is made to an object that
    // would be reset afterwards.
    for (GameObject* object : m_objects) {
        object->createJoints(this);
    }
    for (GameObject* object : m_objects) {
        if (object->physical == nullptr) {
            object->stop();
            object->resetData(this);
        }
    }
    for (GameObject* object : m_objects) {
        if (object->physical != nullptr) {
            CompPhysical* physical = static_cast<CompPhysical*>(object->physical);
            physical->applyPlacementOffset();
            physical->syncVisualRotation();
        }
    }
    // Only objects marked as heads create physics here, after placement offsets have been applied.
    for (GameObject* object : m_objects) {
        if ((object->levelFlags & GameObject::LEVEL_HEAD) != 0) {
            object->createPhysics(this);
        }
    }
}

// Takes the object out of play but keeps its memory until flushRemovals. It stays in m_objects
// until then, so code that walks that list can still meet it and may ask isRemovalPending.
void GameWorld::destroyObject(GameObject* object)
{
    // A second request for the same object must do nothing: a pointer queued twice would be freed
    // twice.
    for (GameObject* queued : m_removals) {
        if (queued == object) {
            return;
        }
    }
    detachObject(object);
    m_areaEffects.removeObject(object);
    object->destroy(this, &m_registry, 0);
    removeVisualProxy(object);
    m_removals.push_back(object);
}

void GameWorld::updateCamera(float dt)
{
    camera().update(dt, 0.01f);
}

// Gives two views. The top view ignores the orientation and looks at a point 22 below the camera
// position from 10 units away, as the offsets 8.192319 and 5.734624 have that length. The other
// view turns the eye around a target near the ground.
void GameWorld::cameraLookAt(uint32_t viewFlags, const float position[3], const float orientation[4], float eye[3],
                             float target[3], float& nearPlane)
{
    const float d = position[2];
    if ((viewFlags & LevelSettings::VIEW_TOP) != 0) {
        nearPlane = 1.0f;
        eye[0] = position[0];
        eye[1] = position[1] + 8.192319f;
        eye[2] = position[2] - 22.0f + 5.734624f;
        target[0] = position[0];
        target[1] = position[1];
        target[2] = position[2] - 22.0f;
        return;
    }
    nearPlane = 10.0f;
    // The factors are 1 and 5 divided by the square root of 26, a direction of length one, so the
    // eye stays as far from the target as the camera height. For a height of 26 the vector is
    // about (0, 5.1, 25.5) and the target lies about 0.5 above the ground.
    const float back[3] = {0.0f, d * 0.19611613f, d * 0.9805807f};
    float turned[3];
    rotateByQuaternion(orientation, back, turned);
    for (int axis = 0; axis < 3; ++axis) {
        target[axis] = position[axis] - back[axis];
        // With an identity orientation the turned vector equals back, and the eye lands exactly on
        // the camera position.
        eye[axis] = target[axis] + turned[axis];
    }
}

void GameWorld::applyCameraView()
{
    const WorldCamera::Pose pose = camera().pose();
    const float t = m_interpolation;
    float p[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Blends the position only; the orientation is taken as it is. With a previous value of 4,
        // a current value of 8 and t = 0.25 the result is 5, and t = 1 gives the current position.
        p[axis] = pose.previous[axis] * (1.0f - t) + pose.position[axis] * t;
    }
    ViewProjection& view = viewProjection();
    ViewProjection::Perspective perspective = view.display();
    perspective.farPlane = CAMERA_FAR_PLANE;
    float eye[3];
    float target[3];
    cameraLookAt(m_settings.words[LevelSettings::VIEW_FLAGS], p, pose.orientation, eye, target,
                 perspective.nearPlane);
    view.setPerspectiveProjection(perspective);
    view.setViewLookAt(eye, target, pose.up);
    // The frustum follows the display's own planes, not the ones above.
    view.updateFrustum(view.display(), eye, target, pose.up);
}

// Leaves out untouched when it returns false, so callers must test the result before using the
// point.
bool GameWorld::screenToGround(float screenX, float screenY, float out[3]) const
{
    float nearPoint[3];
    float farPoint[3];
    if (!viewProjection().screenToWorldRay(screenX, screenY, nearPoint, farPoint)) {
        return false;
    }
    // Both ends are mirrored before the intersection, which negates the resulting x and leaves y
    // alone.
    if (m_mirroredView) {
        nearPoint[0] = -nearPoint[0];
        farPoint[0] = -farPoint[0];
    }
    const float dz = farPoint[2] - nearPoint[2];
    if (dz == 0.0f) {
        return false;
    }
    // The share of the way from near to far point at which z reaches 0. From z = 10 to z = -30 it
    // is -10 / -40 = 0.25. It is not limited to 0..1, so a hit beyond either end point is also
    // returned.
    const float s = -nearPoint[2] / dz;
    out[0] = nearPoint[0] + (farPoint[0] - nearPoint[0]) * s;
    out[1] = nearPoint[1] + (farPoint[1] - nearPoint[1]) * s;
    out[2] = 0.0f;
    return true;
}

void GameWorld::computeVisualBox(const GameObject* object, float min[3], float max[3]) const
{
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
    const ResourceSource* resources = m_physics.resources();
    if (resources == nullptr || !resources->visualBounds(object->shownResourceIndex(), low, high)) {
        // A failed lookup may have written part of the values, so both corners are set back to
        // zero and the box shrinks to the object's position.
        low[0] = low[1] = low[2] = high[0] = high[1] = high[2] = 0.0f;
    }
    const ObjectTransform& t = object->transform;
    for (int axis = 0; axis < 2; ++axis) {
        low[axis] *= t.scale[axis];
        high[axis] *= t.scale[axis];
    }
    for (int axis = 0; axis < 3; ++axis) {
        min[axis] = t.position[axis];
        max[axis] = t.position[axis];
    }
    // The bounds of the eight turned corners.
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose low or high for x, y and z: corner 5 (binary
        // 101) takes high x, low y and high z. A negative scale that swaps low and high does no
        // harm, as the minimum and maximum are taken over all eight corners.
        const float p[3] = {(corner & 1) != 0 ? high[0] : low[0], (corner & 2) != 0 ? high[1] : low[1],
                            (corner & 4) != 0 ? high[2] : low[2]};
        float turned[3];
        rotateByQuaternion(t.rotation, p, turned);
        for (int axis = 0; axis < 3; ++axis) {
            const float v = turned[axis] + t.position[axis];
            if (corner == 0 || v < min[axis]) {
                min[axis] = v;
            }
            if (corner == 0 || v > max[axis]) {
                max[axis] = v;
            }
        }
    }
}

void GameWorld::addVisualProxy(GameObject* object)
{
    // Drops an earlier proxy first; otherwise its id would be overwritten and the proxy would stay
    // in the tree.
    removeVisualProxy(object);
    float min[3];
    float max[3];
    computeVisualBox(object, min, max);
    object->visualProxy = visualBoundsTree().createProxy(min, max, object);
}

void GameWorld::moveVisualProxy(GameObject* object)
{
    // An object without a proxy is skipped, not given one; addVisualProxy does that.
    if (object->visualProxy == -1) {
        return;
    }
    float min[3];
    float max[3];
    computeVisualBox(object, min, max);
    visualBoundsTree().moveProxy(object->visualProxy, min, max);
}

void GameWorld::removeVisualProxy(GameObject* object)
{
    if (object->visualProxy != -1) {
        visualBoundsTree().destroyProxy(object->visualProxy);
        object->visualProxy = -1;
    }
}

bool GameWorld::isRemovalPending(const GameObject* object) const
{
    for (const GameObject* queued : m_removals) {
        if (queued == object) {
            return true;
        }
    }
    return false;
}

void GameWorld::flushRemovals()
{
    for (GameObject* object : m_removals) {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (m_objects[i] == object) {
                // The last object fills the gap, so list order changes: removing B from A, B, C, D
                // leaves A, D, C. An object that is not in m_objects is simply not found here and
                // is still freed below.
                m_objects[i] = m_objects.back();
                m_objects.pop_back();
                break;
            }
        }
        freeGameObject(m_registry, this, object);
    }
    m_removals.clear();
}

void GameWorld::notifyObjectAdded(GameObject* object)
{
    listener().onObjectAdded(this, object);
}

} // namespace kv

namespace kv {

int GameWorld::addTimedEffect(GameObject* object, bool suspend, int32_t duration)
{
    // The sink pointer is not tested because setTimedEffectSink replaces null with the world's own
    // area effects.
    return m_timedEffects->addTimedEffect(object, suspend, duration);
}

} // namespace kv

namespace kv {

namespace {

b2Body* worldBodyOf(const GameObject* object)
{
    return object->physical != nullptr ? static_cast<CompPhysical*>(object->physical)->getBody() : nullptr;
}

// Moves a body straight up, keeping its x and angle.
void liftWorldBody(GameObject* object, int32_t whole)
{
    b2Body* body = object != nullptr ? worldBodyOf(object) : nullptr;
    if (body != nullptr) {
        const b2Vec2 p = body->GetPosition();
        body->SetTransform(b2Vec2(p.x, p.y + b2Fixed::fromInt(whole)), body->GetAngle());
    }
}

// Squares a 16.16 number and shifts back so that the result is 16.16 too: 3.0 is 196608, and its
// square shifted by 16 is 589824, or 9.0. The widening to 64 bits comes before the multiplication,
// which would overflow 32 bits even for such small values.
int64_t nearestSquare(int32_t v)
{
    return (static_cast<int64_t>(v) * v) >> 16;
}

} // namespace

Match* GameWorld::matchObject() const
{
    return m_match != nullptr ? m_match->getMatch() : nullptr;
}

void GameWorld::gatherFrame()
{
    Match* match = matchObject();
    m_active.setSounds(&sounds());
    // A world without graphics (the headless match) draws nothing.
    m_active.setDrawing((m_flags & FLAG_NO_GRAPHICS) == 0);
    m_active.beginFrame(match, m_interpolation, m_objects);
    // The match keeps its units in a list of its own, so they are gathered in addition to
    // m_objects.
    const std::vector<GameObject*>* units = m_match != nullptr ? m_match->getUnits() : nullptr;
    if (units != nullptr) {
        m_active.gatherObjects(match, *units);
    }
}

void GameWorld::step()
{
    m_interpolation = 1.0f;
    if (m_match != nullptr) {
        m_match->updateUnits();
    }
    m_physics.step();
    gatherFrame();
    // Comes last so that objects destroyed by unit logic or contacts still exist while the frame
    // is gathered.
    flushRemovals();
}

void GameWorld::advanceIdle()
{
    m_interpolation = 1.0f;
    // Unlike in step, the gather runs ahead of physics, so it meets the bodies where the previous
    // call left them.
    gatherFrame();
    m_physics.step();
    flushRemovals();
}

void GameWorld::advanceFrame()
{
    m_interpolation = 1.0f;
    gatherFrame();
    flushRemovals();
}

// Must run after the level's objects exist. Physics is reset before the match binds its teams, and
// the lifts come after both, since a reset would work on bodies already raised.
int GameWorld::finishLevelLoad()
{
    m_flags |= FLAG_LOADED;
    resetPhysics();
    int missing = 0;
    if (m_match != nullptr) {
        m_match->bindLevelObjects(*this);
    }
    for (int side = 0; side < 2; ++side) {
        WorldMatch::TeamObjects team;
        if (m_match == nullptr || !m_match->getTeamObjects(side, team)) {
            // Without a match both sides end here, so the result is MISSING_TEAM alone, with no
            // bits for single pieces.
            missing |= MISSING_TEAM;
            continue;
        }
        // Pieces start at different heights. On side 0 the towers rise by 24, 28 and 36 and the
        // leader by 40; side 1 adds 3 to each, giving 27, 31, 39 and 43.
        const int32_t lift = 24 + 3 * side;
        const int32_t slotLift[3] = {0, 4, 12};
        for (int slot = 0; slot < 3; ++slot) {
            GameObject* tower = team.towers[slot];
            if (tower == nullptr) {
                missing |= MISSING_TOWER;
                continue;
            }
            tower->level = static_cast<int8_t>(team.level);
            liftWorldBody(tower, lift + slotLift[slot]);
        }
        // A missing leader or second leader sets no bit; liftWorldBody ignores null.
        liftWorldBody(team.leader, lift + 16);
        liftWorldBody(team.secondLeader, lift + 20);
        if (team.bow == nullptr) {
            missing |= MISSING_BOW;
        }
        liftWorldBody(team.bow, lift + 12);
        if (team.tongue == nullptr) {
            missing |= MISSING_TONGUE;
        }
        liftWorldBody(team.tongue, lift);
    }
    listener().onWorldCreated(this);
    return missing;
}

void GameWorld::removeObject(std::vector<GameObject*>& list, GameObject* object)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == object) {
            list[i] = list.back();
            list.pop_back();
            break;
        }
    }
    // The index moves on only when nothing was erased, because an erase brings the next link to
    // the same position.
    for (size_t i = 0; i < m_objectLinks.size();) {
        if (m_objectLinks[i].target == object) {
            // The link is copied and erased before the callback, so onTargetLost gets a valid
            // record and no longer finds it in the list. The target is destroyed only after this
            // loop, so it still exists during the call.
            ObjectLink link = m_objectLinks[i];
            m_objectLinks.erase(m_objectLinks.begin() + static_cast<std::ptrdiff_t>(i));
            link.component->onTargetLost(&link);
        } else {
            ++i;
        }
    }
    m_active.removeObject(object);
    if (m_match != nullptr) {
        m_match->onObjectRemoved(object);
    }
    destroyObject(object);
}

void GameWorld::clearObjects()
{
    // Nothing is told of lost targets: every linking component goes too.
    m_objectLinks.clear();
    // Iterates over a copy, so a change to m_objects by a callback cannot upset the loop.
    const std::vector<GameObject*> all = m_objects;
    for (GameObject* object : all) {
        m_active.removeObject(object);
        if (m_match != nullptr) {
            m_match->onObjectRemoved(object);
        }
        destroyObject(object);
    }
    flushRemovals();
    m_objects.clear();
    m_areaEffects.clear();
    // Destroyed bodies ended their contacts: those events name freed objects
    // and must not reach the next step's dispatch.
    m_physics.collisionListener().clear();
}

// Does not look for an existing record: the same pair added twice makes two links.
void GameWorld::addObjectLink(Component* component, GameObject* target)
{
    m_objectLinks.push_back(ObjectLink{component, target});
}

void GameWorld::removeObjectLinksOf(Component* component)
{
    for (size_t i = 0; i < m_objectLinks.size();) {
        if (m_objectLinks[i].component == component) {
            ObjectLink link = m_objectLinks[i];
            m_objectLinks.erase(m_objectLinks.begin() + static_cast<std::ptrdiff_t>(i));
            component->onTargetLost(&link);
        } else {
            ++i;
        }
    }
}

// The criteria of one search. TO_GOAL ignores the point, OF_TYPE reads only side, point and
// unitType, and minDistance and maxSpeed matter only to ENEMY_IN_RANGE. A unitClass of -1 accepts
// either class.
struct GameWorld::NearestQuery {
    enum Kind { TO_GOAL, ENEMY, ENEMY_IN_RANGE, OF_TYPE };
    NearestQuery(Kind k, int s, const b2Vec2& p) : kind(k), side(s), point(p) {}
    Kind kind;
    int side;
    b2Vec2 point;
    bool aheadOnly = false;
    int unitClass = -1;
    b2Fixed minDistance;
    b2Fixed maxSpeed;
    int unitType = -1;
};

// Filters the match's units by kind, gives each remaining one a measure and keeps the smallest.
// The measure is a squared distance, except for TO_GOAL, where it is the plain horizontal gap; the
// two must not be compared with each other.
GameObject* GameWorld::findNearest(const NearestQuery& q, int64_t& measure) const
{
    measure = 0;
    const std::vector<GameObject*>* units = m_match != nullptr ? m_match->getUnits() : nullptr;
    if (units == nullptr) {
        return nullptr;
    }
    GameObject* best = nullptr;
    b2Fixture* bestFixture = nullptr;
    // Starting at the bound makes it an exclusive limit. For squared distances it stands for about
    // 122.5 units: a unit 122 away measures 14884 and is found, one 123 away measures 15129 and is
    // not. For TO_GOAL the limit is a gap of 15000.
    int64_t bestMeasure = NEAREST_BOUND;
    for (GameObject* unit : *units) {
        b2Body* body = worldBodyOf(unit);
        if (body == nullptr) {
            continue;
        }
        b2Fixture* first = body->GetFixtureList();
        if (q.kind == NearestQuery::OF_TYPE) {
            if (unit->side != q.side || unit->unitType != q.unitType) {
                continue;
            }
        } else {
            // Units whose side is -1 count for TO_GOAL and ENEMY but not for ENEMY_IN_RANGE. The
            // test on the first fixture also rejects units without one, which the return at the
            // end relies on.
            const bool otherSide = q.kind == NearestQuery::ENEMY_IN_RANGE ? unit->side >= 0 : unit->side >= -1;
            if (!otherSide || unit->side == q.side || first == nullptr || first->IsSensor()) {
                continue;
            }
        }
        const b2Vec2 p = body->GetPosition();
        const int32_t dx = WrapInt::sub(p.x.raw(), q.point.x.raw());
        const int32_t dy = WrapInt::sub(p.y.raw(), q.point.y.raw());
        int64_t m = 0;
        if (q.kind == NearestQuery::TO_GOAL) {
            // The goal's x comes from the level settings, one word for each side, as a raw value
            // in the same 16.16 scale as the body's position.
            const int32_t goal = static_cast<int32_t>(q.side == 1 ? m_settings.words[15] : m_settings.words[14]);
            const int64_t d = static_cast<int64_t>(p.x.raw()) - goal;
            m = d < 0 ? -d : d;
        } else {
            if (q.kind != NearestQuery::OF_TYPE) {
                // Ahead means larger x for side 0 and smaller x for side 1. A unit at exactly the
                // same x passes for both.
                if (q.aheadOnly && ((q.side == 0 && dx < 0) || (q.side == 1 && dx > 0))) {
                    continue;
                }
                const int32_t type = BattleConfig::getUnit(unit->unitType).m_type;
                // Types from 2 upwards are left out even when no class is asked for.
                if (type >= 2 || (q.unitClass >= 0 && type != q.unitClass)) {
                    continue;
                }
            }
            if (q.kind == NearestQuery::ENEMY_IN_RANGE) {
                const b2Vec2 v = body->GetLinearVelocity();
                const int64_t speed2 = nearestSquare(v.x.raw()) + nearestSquare(v.y.raw());
                const int64_t adx = dx < 0 ? -static_cast<int64_t>(dx) : dx;
                // A unit must be strictly slower than maxSpeed and strictly farther than
                // minDistance, measured along x only. With maxSpeed 2.0, a velocity of (1.0, 1.0)
                // gives 2.0 against 4.0 and passes. Squares are compared, so no root is needed.
                if (speed2 >= nearestSquare(q.maxSpeed.raw()) || adx <= q.minDistance.raw()) {
                    continue;
                }
            }
            m = nearestSquare(dx) + nearestSquare(dy);
        }
        if (m < bestMeasure) {
            best = unit;
            bestFixture = first;
            bestMeasure = m;
        }
    }
    if (best == nullptr) {
        return nullptr;
    }
    measure = bestMeasure;
    // OF_TYPE accepts units without a fixture, so it answers the unit itself. For the other kinds
    // the fixture was checked and can be read below.
    if (q.kind == NearestQuery::OF_TYPE) {
        return best;
    }
    return toGameObject(bestFixture->GetUserData());
}

// The side is the one whose goal is measured; the unit returned belongs to a different side.
GameObject* GameWorld::findNearestUnitToGoal(int side, int64_t& measure) const
{
    NearestQuery q(NearestQuery::TO_GOAL, side, b2Vec2());
    return findNearest(q, measure);
}

GameObject* GameWorld::findNearestEnemy(int side, const b2Vec2& point, bool aheadOnly, int unitClass,
                                        int64_t& measure) const
{
    NearestQuery q(NearestQuery::ENEMY, side, point);
    q.aheadOnly = aheadOnly;
    q.unitClass = unitClass;
    return findNearest(q, measure);
}

GameObject* GameWorld::findNearestEnemyInRange(int side, const b2Vec2& point, bool aheadOnly, int unitClass,
                                               b2Fixed minDistance, b2Fixed maxSpeed, int64_t& measure) const
{
    NearestQuery q(NearestQuery::ENEMY_IN_RANGE, side, point);
    q.aheadOnly = aheadOnly;
    q.unitClass = unitClass;
    q.minDistance = minDistance;
    q.maxSpeed = maxSpeed;
    return findNearest(q, measure);
}

GameObject* GameWorld::findNearestOfType(int side, const b2Vec2& point, int unitType, int64_t& measure) const
{
    NearestQuery q(NearestQuery::OF_TYPE, side, point);
    q.unitType = unitType;
    return findNearest(q, measure);
}

namespace {

// Where an object stands (16.16): its body's place, else its transform's.
void fixedPlaceOf(const GameObject* object, int32_t& x, int32_t& y)
{
    if (const b2Body* body = physicalBodyOf(object)) {
        x = body->GetPosition().x.raw();
        y = body->GetPosition().y.raw();
        return;
    }
    x = b2Fixed::fromFloat(object->transform.position[0]).raw();
    y = b2Fixed::fromFloat(object->transform.position[1]).raw();
}

} // namespace

bool GameWorld::raisePointEvent(int32_t value, int32_t duration, int32_t fromId, int32_t toId)
{
    const GameObject* from = m_registry.findObject(fromId);
    const GameObject* to = m_registry.findObject(toId);
    // The registry's answer counts only if it carries the id asked for; another object under that
    // lookup is treated as gone.
    const bool fromHere = from != nullptr && from->id == fromId;
    const bool toHere = to != nullptr && to->id == toId;
    if (!fromHere || !toHere) {
        char text[96];
        // Names one id even if both are gone: the source when it is missing, otherwise the
        // destination.
        std::snprintf(text, sizeof text, "Point event ignored: object %d is no longer on the field",
                      fromHere ? toId : fromId);
        f::AppError::instance().addMessage(0, text);
        return false;
    }
    raisePointEvent(value, duration, *from, *to);
    return true;
}

void GameWorld::raisePointEvent(int32_t value, int32_t duration, const GameObject& from, const GameObject& to)
{
    int32_t fromX = 0;
    int32_t fromY = 0;
    int32_t toX = 0;
    int32_t toY = 0;
    fixedPlaceOf(&from, fromX, fromY);
    fixedPlaceOf(&to, toX, toY);
    listener().onPointEvent(value, duration, fromX, fromY, toX, toY);
}

} // namespace kv
