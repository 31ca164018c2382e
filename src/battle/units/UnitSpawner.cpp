/*
 * Builds live units from catalogue prototypes and adds them to the match. The public spawn calls
 * that look up a prototype meet in spawnUnit, which lets createUnit copy the components, make the
 * body and launch it, then assigns the id and calls spawnParts. spawnParts follows the prototype's
 * joints and calls spawnUnit again for the linked part, so a chain of bodies is built by
 * recursion, head first. A failed lookup returns null and leaves a text in the report list.
 */
#include "battle/units/UnitSpawner.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/JointCommon.h"
#include "battle/components/LinkRecord.h"
#include "battle/components/types/CompAngularVelocity.h"
#include "battle/components/types/CompHover.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"

namespace kv {

namespace {

constexpr uint32_t SPAWN_FLAGS = 0x80100;       // critical next hit, unit state
constexpr uint32_t SPAWN_LISTED = 0x200;
constexpr uint32_t SPAWN_PART_OF_HEAD = 0x10000;
// Also the order in which spawnParts looks for joints: the first usable one creates the part,
// later ones attach to it.
constexpr int SPAWN_JOINT_TYPES[4] = {3, 4, 5, 6};  // revolute, weld, distance, prismatic

b2Body* spawnBodyOf(const GameObject* object)
{
    return object->physical != nullptr ? static_cast<CompPhysical*>(object->physical)->getBody() : nullptr;
}

// (a * a) >> 16 summed over both components in 32 bits, as the speed tests do.
int32_t spawnSquaredSpeed(int32_t x, int32_t y)
{
    const auto sq = [](int32_t v) { return static_cast<int32_t>((int64_t{v} * v) >> 16); };
    return WrapInt::add(sq(x), sq(y));
}

float spawnNegated(uint32_t bits)
{
    return -bitsFloat(bits);
}

// The unit type in the name of a part's prototype: up to four digits after
// its first four characters ("UNIT72" gives 72); -1 without a digit.
int spawnPartType(const std::string& name)
{
    int value = -1;
    // At most characters 4 to 7 are read: "UNIT12345" gives 1234 and "UNIT7A" gives 7.
    for (size_t i = 4; i < name.size() && i < 8; ++i) {
        const char c = name[i];
        if (c < '0' || c > '9') {
            break;
        }
        value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
    return value;
}

} // namespace

UnitSpawner::UnitSpawner(const PrototypeCatalogue* catalogue) : m_catalogue(catalogue) {}

const PrototypeCatalogue& UnitSpawner::catalogue() const
{
    return m_catalogue != nullptr ? *m_catalogue : prototypeCatalogue();
}

void UnitSpawner::report(const std::string& text)
{
    ++m_reportCount;
    // The oldest text makes room for the new one, while m_reportCount goes on counting past
    // MAX_REPORTS.
    if (m_reports.size() >= MAX_REPORTS) {
        m_reports.erase(m_reports.begin());
    }
    m_reports.push_back(text);
}

GameObject* UnitSpawner::spawnUnitType(Match& match, int side, int unitType, int level, int32_t x, int32_t y,
                                       int32_t vx, int32_t vy, int32_t angle)
{
    const GameObject* prototype = unitType >= 0 ? catalogue().unitPrototype(unitType) : nullptr;
    if (prototype == nullptr) {
        report("no prototype for unit type " + std::to_string(unitType) + ": nothing spawned");
        return nullptr;
    }
    return spawnUnit(match, side, unitType, level, prototype, nullptr, x, y, vx, vy, angle);
}

GameObject* UnitSpawner::spawnItem(Match& match, int item, int side, int unitType, int level, int32_t x, int32_t y,
                                   int32_t vx, int32_t vy)
{
    const GameObject* prototype = catalogue().itemPrototype(item);
    if (prototype == nullptr) {
        report("no prototype for item " + std::to_string(item) + ": nothing spawned");
        return nullptr;
    }
    return spawnUnit(match, side, unitType, level, prototype, nullptr, x, y, vx, vy, 0);
}

GameObject* UnitSpawner::spawnUnit(Match& match, int side, int unitType, int level, const GameObject* prototype,
                                   GameObject* parent, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t angle)
{
    // createUnit dereferences the world and the unit list unchecked, so both are required here.
    if (prototype == nullptr || match.world == nullptr || match.units == nullptr) {
        report("spawn without a prototype or outside a running match: nothing spawned");
        return nullptr;
    }
    GameObject* unit = createUnit(match, side, unitType, level, *prototype, x, y, vx, vy, angle);
    MatchUnitList& list = *match.units;
    unit->flags |= SPAWN_LISTED;
    unit->unitId = list.nextUnitId();
    // Counted in 16 unsigned bits, so 32767 is followed by -32768 instead of overflowing. The head
    // takes its id before its parts take theirs.
    list.setNextUnitId(static_cast<int16_t>(static_cast<uint16_t>(list.nextUnitId()) + 1u));
    spawnParts(match, unit, *prototype, parent != nullptr ? parent : unit, side, x, y, vx, vy, angle);
    // Called once the parts exist; a part, coming through here itself, is announced before its
    // head.
    match.groupSpawns.onUnitCreated(match, unit);
    return unit;
}

// The order matters: the components are copied in before createPhysics, the body is placed before
// start(), and the launch velocity is written after it, so that no velocity set during start() can
// replace it.
GameObject* UnitSpawner::createUnit(Match& match, int side, int unitType, int level, const GameObject& prototype,
                                    int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t angle)
{
    GameWorld& world = *match.world;
    ObjectTransform t;
    for (int i = 0; i < 4; ++i) {
        t.rotation[i] = prototype.initialTransform.rotation[i];
    }
    for (int i = 0; i < 3; ++i) {
        t.scale[i] = prototype.initialTransform.scale[i];
    }
    GameObject* unit = world.createObject(match.units->units(), prototype.resourceIndex, t, false, 0);
    unit->levelFlags = prototype.levelFlags;
    unit->preSolveFlag = (prototype.levelFlags & GameObject::LEVEL_BEGIN_CONTACT) != 0;
    // A unit is its own root until spawnParts points a part at its head.
    unit->root = unit;
    // Side -1 gets health but no battle intensity; a side below -1 gets neither.
    if (side >= -1) {
        unit->health = BattleConfig::getUnitLevelStats(unitType, level).m_health;
        unit->hitTimer = 0.0f;
        unit->hitFlash = 1.0f;
        unit->visualValue = 0.0f;
        unit->damagedByHit = false;
        if (side >= 0) {
            unit->battleIntensity = BattleConfig::getUnit(unitType).m_battleIntensity;
        }
    }
    for (const Component* source : prototype.components) {
        Component* copy = createComponent(world.registry(), unit, source->getType(), 0, true);
        // A component that cannot be made or added is left out and the unit still spawns, which is
        // why spawnParts checks the copy's joint too.
        if (copy == nullptr) {
            continue;
        }
        if (!unit->addComponent(copy)) {
            destroyComponent(world.registry(), &world, copy);
            continue;
        }
        copy->copySavedData(*source);
    }
    unit->side = static_cast<int8_t>(side);
    unit->unitType = static_cast<int8_t>(unitType);
    unit->level = static_cast<int8_t>(level);
    unit->tag = prototype.tag;

    unit->createPhysics(&world);
    world.notifyObjectAdded(unit);
    unit->resetData(&world);
    unit->flags |= SPAWN_FLAGS;

    // For side 0 the angular velocity words 1 to 4 change sign, on this unit's live data only.
    if (side == 0) {
        if (Component* spin = unit->getComponent(CompAngularVelocity::TYPE)) {
            for (int i = 1; i <= 4; ++i) {
                spin->setLiveWord(i, floatBits(spawnNegated(spin->liveWord(i))));
            }
        }
    }
    if (Component* hover = unit->getComponent(CompHover::TYPE)) {
        // Without a fixed height the unit hovers 0.5 (0x8000) above the ground value of the lane
        // found closest to its spawn y: 3.0 becomes 3.5.
        if ((hover->liveWord(CompHover::FLAGS) & CompHover::FLAG_FIXED_HEIGHT) == 0) {
            int32_t distance = 0;
            const int lane = match.findClosestLane(y, 2, &distance);
            const int32_t value = WrapInt::add(match.getTowerLane(lane).aboveGround, 0x8000);
            hover->setLiveWord(CompHover::HEIGHT, floatBits(static_cast<float>(value) * (1.0f / 65536.0f)));
        }
    }

    b2Body* body = spawnBodyOf(unit);
    if (body != nullptr) {
        body->SetSleepingAllowed(false);
        if (!body->IsAwake()) {
            body->SetAwake(true);
        }
        body->SetTransform(b2Vec2(b2Fixed::fromRaw(x), b2Fixed::fromRaw(y)), b2Fixed::fromRaw(angle));
    }
    unit->start();
    if (body != nullptr && body->GetType() != b2_staticBody) {
        // Components below 256 raw square to 0, so such a slow launch does not count as movement
        // here.
        if (spawnSquaredSpeed(vx, vy) >= 1) {
            body->SetAwake(true);
        }
        body->m_linearVelocity = b2Vec2(b2Fixed::fromRaw(vx), b2Fixed::fromRaw(vy));
        const int32_t length = body->m_linearVelocity.Length().raw();
        float spin = static_cast<CompPhysical*>(unit->physical)->live().spinFactor;
        if (side != 0) {
            spin = -spin;
        }
        // Speed / 6 times the spin factor.
        const int64_t sixth = ((int64_t{length} << 32) / 0x60000) >> 16;
        // A speed of 12.0 gives 2.0 for a sixth, and with a factor of 0.5 an angular velocity of
        // 1.0; the factor was negated above for a side other than 0.
        const int32_t omega = static_cast<int32_t>((sixth * fixed(spin)) >> 16);
        if (((int64_t{omega} * omega) >> 16) >= 1) {
            body->SetAwake(true);
        }
        body->m_angularVelocity = b2Fixed::fromRaw(omega);
    } else if (body == nullptr) {
        // The unit is still returned, and its transforms are set all the same.
        report("unit type " + std::to_string(unitType) + " spawned without a body: it is not placed");
    }
    unit->attachToMatch(&match);
    const float fx = static_cast<float>(x) / 65536.0f;
    const float fy = static_cast<float>(y) / 65536.0f;
    // All three get the spawn point, so there is no jump between previous and current position.
    for (ObjectTransform* transform : {&unit->transform, &unit->previousTransform, &unit->initialTransform}) {
        transform->position[0] = fx;
        transform->position[1] = fy;
    }
    unit->transform.position[2] = unit->initialTransform.position[2];
    unit->previousTransform.position[2] = unit->initialTransform.position[2];
    return unit;
}

// A joint is usable when it exists on prototype and copy and the prototype's one has links, which
// name the prototypes at both ends. The offset between those two places the part relative to the
// spawn point. The recursion ends at a prototype without usable joints.
void UnitSpawner::spawnParts(Match& match, GameObject* head, const GameObject& prototype, GameObject* parent,
                             int side, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t angle)
{
    GameObject* part = nullptr;
    for (int type : SPAWN_JOINT_TYPES) {
        Component* protoJoint = prototype.getComponent(type);
        Component* joint = head->getComponent(type);
        if (protoJoint == nullptr || joint == nullptr) {
            continue;
        }
        LinkList* links = protoJoint->getLinks();
        const Component* first = links != nullptr && !links->empty() ? links->front()->target : nullptr;
        const Component* last = links != nullptr && !links->empty() ? links->back()->target : nullptr;
        if (first == nullptr || last == nullptr) {
            report("joint of unit type " + std::to_string(head->unitType) + " links no part: not spawned");
            continue;
        }
        const GameObject& p0 = *first->getOwner();
        const GameObject& p1 = *last->getOwner();
        float dx = p1.initialTransform.position[0] - p0.initialTransform.position[0];
        const float dy = p1.initialTransform.position[1] - p0.initialTransform.position[1];
        // Side 1 is the mirror image: the x offset and some of the joint's words change sign, y
        // stays.
        if (side == 1) {
            if (type == 4 || type == 5) {
                joint->setLiveWord(3, floatBits(spawnNegated(joint->savedWord(3))));
            } else if (type == 3) {
                // Mirroring a range swaps its ends as well as their signs, so both are read before
                // either is written: -10 to 30 becomes -30 to 10.
                const uint32_t lower = joint->liveWord(3);
                const uint32_t upper = joint->liveWord(4);
                joint->setLiveWord(7, floatBits(spawnNegated(joint->savedWord(7))));
                joint->setLiveWord(3, floatBits(spawnNegated(upper)));
                joint->setLiveWord(4, floatBits(spawnNegated(lower)));
            }
            dx = -dx;
        }
        JointCommon* common = static_cast<JointCommon*>(joint);
        const float* anchor = common->getAnchorOffset();
        const float baseX = static_cast<float>(x) / 65536.0f + dx;
        const float baseY = static_cast<float>(y) / 65536.0f + dy;
        // The anchor is given in the prototype's own layout; its distance from the part is carried
        // over to the part's new place. Anchor 5.0, part 4.0, offset 2.0 and spawn x 10.0 give 1.0
        // + 12.0 = 13.0.
        const int32_t ax = WrapInt::add(b2Fixed::fromFloat(anchor[0] - p1.initialTransform.position[0]).raw(),
                                        b2Fixed::fromFloat(baseX).raw());
        const int32_t ay = WrapInt::add(b2Fixed::fromFloat(anchor[1] - p1.initialTransform.position[1]).raw(),
                                        b2Fixed::fromFloat(baseY).raw());
        common->setAnchorOffset(static_cast<float>(ax) / 65536.0f, static_cast<float>(ay) / 65536.0f, anchor[2]);
        // Made once, by the first usable joint; the next joints only tie the head to this part.
        if (part == nullptr) {
            const int partType = spawnPartType(p1.name);
            const int partLevel = LogicStaticData::getUnitDisplayLevel(head->unitType, head->level, partType);
            const int32_t px = WrapInt::add(x, fixed(dx));
            const int32_t py = WrapInt::add(y, fixed(dy));
            // The part starts with the head's velocity and angle. Passing head as the parent lets
            // the part's own parts take it as their root.
            part = spawnUnit(match, side, partType, partLevel, &p1, head, px, py, vx, vy, angle);
            if (part == nullptr) {
                return;
            }
            if ((parent->levelFlags & GameObject::LEVEL_HEAD) != 0) {
                part->root = parent;
                part->flags |= SPAWN_PART_OF_HEAD;
            }
        }
        // End 0 is the head and end 1 the part. Linking comes last, once both units are spawned
        // and the anchor is set.
        joint->setLink(match.world, 0, head->physical, true);
        joint->setLink(match.world, 1, part->physical, false);
    }
}

} // namespace kv
