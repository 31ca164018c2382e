#pragma once

// A match on a flat ground with its unit layer and a prototype file built
// inline with the level writer, for battles of a few units.

#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ResourceTable.h"
#include "foundation/resources/ShapeOutline.h"
#include "foundation/util/Fnv1a.h"
#include "foundation/util/MurmurHash2.h"
#include "physics/dynamics/b2Body.h"
#include "support/BattleWorldFixture.h"
#include "support/RecordingBattleSounds.h"
#include "tools/lib/LevelFileWriter.h"

#include <bit>
#include <string>
#include <vector>

namespace battletest {

inline uint32_t resourceHash(const char* name)
{
    return f::murmurHash2(name, static_cast<int32_t>(std::string(name).size()), f::NAME_HASH_SEED);
}


// A prototype object: a dynamic body of the resource ("box": 1 x 1,
// "crate": 2 x 2), density 1.0 unless given.
inline kv::LevelObjectSource unitPrototype(int32_t id, const std::string& name, const char* resource = "box",
                                           uint16_t levelFlags = 0)
{
    kv::LevelObjectSource o;
    o.id = id;
    o.name = name;
    o.resourceHash = resourceHash(resource);
    o.levelFlags = levelFlags;
    kv::LevelComponentSource physical;
    physical.id = id * 10;
    physical.type = 0;
    physical.words[1] = 2;  // dynamic
    o.components.push_back(physical);
    return o;
}

// A pickup prototype: the resource's body with a collectable granting item.
inline kv::LevelObjectSource pickupPrototype(int32_t id, const std::string& name, const char* resource, int32_t item)
{
    kv::LevelObjectSource pickup = unitPrototype(id, name, resource, 0x4);
    kv::LevelComponentSource collectable;
    collectable.id = id * 10 + 1;
    collectable.type = 11;
    collectable.words[1] = static_cast<uint32_t>(item);
    pickup.components.push_back(collectable);
    return pickup;
}

// A multi-body unit: the head (unit 30, ids firstId) whose hinge carries
// its part (unit 72, id firstId + 1) 1.2 below and 0.5 to the right of it.
// The hinge's limits are -0.25 and 0.5 and its initial angle 0.75.
inline void addMultiBodyUnit(kv::LevelSource& source, int32_t firstId, uint16_t headFlags)
{
    kv::LevelObjectSource head = unitPrototype(firstId, "UNIT30", "box", headFlags);
    head.position = {0.0f, 5.0f, 0.0f};
    kv::LevelObjectSource part = unitPrototype(firstId + 1, "UNIT72", "box");
    part.position = {0.5f, 3.8f, 0.0f};
    kv::LevelComponentSource hinge;
    hinge.id = firstId * 10 + 1;
    hinge.type = 3;
    hinge.words[3] = floatWord(-0.25f);  // lower angle
    hinge.words[4] = floatWord(0.5f);    // upper angle
    hinge.words[7] = floatWord(0.75f);   // initial angle
    hinge.links = {{0, 1, head.components[0].id}, {0, 0, part.components[0].id}};
    head.components.push_back(hinge);
    source.objects.push_back(head);
    source.objects.push_back(part);
}

class UnitBattle {
public:
    explicit UnitBattle(const kv::LevelSource& prototypes) : layer(&catalogue)
    {
        // The recorder reads the match's tick; the match is built after it.
        effects.setClock(&match.tick);
        resources.add("none", {});
        resources.add("box", {rectOutline(0.5f, 0.5f)});
        resources.add("crate", {rectOutline(1.0f, 1.0f)});
        resources.add("ground", {rectOutline(40.0f, 0.5f)});
        std::vector<uint8_t> bytes;
        std::string error;
        ready = kv::LevelFileWriter::write(prototypes, bytes, error) &&
                catalogue.load(bytes.data(), bytes.size(), &resources) == 0;
        match.setResources(&resources);
        match.setUnitSystem(&layer);
        match.start(false, true);
        match.world->setSounds(&effects);
        // The ground's top at y = 0; side -5 is terrain to the rules.
        kv::ObjectTransform t;
        t.position[1] = -0.5f;
        ground = world().createObject(world().objects(), 3, t, false, 0);
        ground->side = -5;
        auto* physical = static_cast<kv::CompPhysical*>(kv::createComponent(world().registry(), ground, 0, 0, true));
        ground->addComponent(physical);
        ground->createPhysics(&world());
        ground->resetData(&world());
        ground->start();
    }
    ~UnitBattle() { match.stop(); }
    UnitBattle(const UnitBattle&) = delete;
    UnitBattle& operator=(const UnitBattle&) = delete;

    kv::GameWorld& world() { return *match.world; }
    std::vector<kv::GameObject*>& units() { return match.units->units(); }

    kv::GameObject* spawn(int side, int unitType, float x, float y, float vx = 0.0f, float vy = 0.0f, int level = 0)
    {
        return match.spawnUnit(side, unitType, level, fixed(x), fixed(y), fixed(vx), fixed(vy));
    }

    // One tick as the match runs it for the unit layer: the pending hits
    // and the item effect, then the world step (unit update, physics,
    // contacts).
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            match.unitSystem().resolvePendingHits(match);
            match.unitSystem().tickManaState(match);
            world().step();
            ++match.tick;
        }
    }

    // Every unit's health and body state, in list order.
    void addToDigest(Fnv1a<uint64_t>& digest)
    {
        digest.addInt32(static_cast<int32_t>(units().size()));
        for (const kv::GameObject* unit : units()) {
            digest.addInt32(unit->health);
            digest.addInt32(unit->unitId);
            if (const b2Body* body = bodyOf(unit)) {
                digest.addInt32(body->GetPosition().x.raw());
                digest.addInt32(body->GetPosition().y.raw());
                digest.addInt32(body->GetAngle().raw());
                digest.addInt32(body->GetLinearVelocity().x.raw());
                digest.addInt32(body->GetLinearVelocity().y.raw());
                digest.addInt32(body->GetAngularVelocity().raw());
            }
        }
    }

    static b2Body* bodyOf(const kv::GameObject* object)
    {
        return object != nullptr && object->physical != nullptr
                   ? static_cast<kv::CompPhysical*>(object->physical)->getBody()
                   : nullptr;
    }
    static int32_t fixed(float v) { return static_cast<int32_t>(v * 65536.0f); }

    kv::ResourceTable resources;
    kv::PrototypeCatalogue catalogue;
    kv::UnitLayer layer;
    RecordingBattleSounds effects;
    kv::Match match;
    kv::GameObject* ground = nullptr;
    bool ready = false;  // the prototypes were written and loaded
};

} // namespace battletest
