#pragma once

// A scripted battle on a small level written inline with the level writer:
// a real match and world over a resource table of a few shapes, every
// level object ticked before each physics step (in world order), the
// match's tick counted, and a digest over every body and component record
// at every tick.

#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/files/LevelReader.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/units/AttackQueue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/ResourceTable.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/Fnv1a.h"
#include "foundation/util/MurmurHash2.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"
#include "support/RecordingBattleSounds.h"
#include "tools/lib/LevelFileWriter.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace battletest {

// The content errors the components report.
class MicroBattleListener : public kv::GameWorldListener {
public:
    void onMissingCompanion(kv::GameObject* object, int type, int companion) override
    {
        missing.push_back({object, type, companion});
    }
    struct Missing {
        kv::GameObject* object;
        int type;
        int companion;
    };
    std::vector<Missing> missing;
};

// Ticks every object of the world before the physics step; its attack
// queue only tells the unit trackers of removed objects.
class TickEveryObject : public kv::MatchUnitSystem {
public:
    kv::AttackQueue* attackQueue() override { return &queue; }
    void onObjectRemoved(kv::Match& match, kv::GameObject* object) override { queue.onObjectRemoved(match, object); }
    kv::AttackQueue queue;

    void updateUnits(kv::Match& match) override
    {
        const std::vector<kv::GameObject*> objects = match.world->objects();
        for (kv::GameObject* o : objects) {
            o->tick(&match);
        }
    }
};


// One level object: a body of the resource at (x, y) and its components.
struct MicroObject {
    kv::LevelObjectSource source;

    MicroObject(const char* resource, float x, float y, int bodyType, const std::string& name = "")
    {
        source.name = name;
        source.resourceHash = f::murmurHash2(resource);
        source.position = {x, y, 0.0f};
        kv::LevelComponentSource body;
        body.type = kv::CompPhysical::TYPE;
        body.words[1] = static_cast<uint32_t>(bodyType);
        source.components.push_back(body);
    }
    // A component of the type: its saved flag word, then value words by index.
    MicroObject& with(int type, uint32_t flags, std::initializer_list<std::pair<int, float>> values = {},
                      std::initializer_list<std::pair<int, uint32_t>> ints = {})
    {
        kv::LevelComponentSource c;
        c.type = type;
        c.words[0] = flags;
        for (const auto& v : values) {
            c.words[v.first] = floatWord(v.second);
        }
        for (const auto& v : ints) {
            c.words[v.first] = v.second;
        }
        source.components.push_back(c);
        return *this;
    }
    // The last component's links: object indices of this load (their
    // bodies), -1 for none.
    MicroObject& link(std::initializer_list<int> objects)
    {
        links.push_back({source.components.size() - 1, std::vector<int>(objects)});
        return *this;
    }
    // The last component's outline (a shape component's chain).
    MicroObject& outline(std::initializer_list<std::array<float, 2>> points)
    {
        source.components.back().outline = points;
        return *this;
    }
    MicroObject& side(int8_t s)
    {
        sideValue = s;
        return *this;
    }
    MicroObject& unit(int8_t type)
    {
        unitType = type;
        return *this;
    }
    MicroObject& flags(uint16_t levelFlags)
    {
        source.levelFlags = levelFlags;
        return *this;
    }
    int8_t sideValue = -2;
    int8_t unitType = -1;
    struct Links {
        size_t component;
        std::vector<int> objects;
    };
    std::vector<Links> links;
};

class MicroBattle {
public:
    enum Resource { NONE = 0, BOX, CIRCLE, SLAB, SENSOR_BOX };

    MicroBattle()
    {
        sounds.setClock(&match.tick);
        kv::BattleConfig::resetDefaults();
        resources.add("none", {});
        resources.add("box", {boxOutline(0.5f)});
        resources.add("circle", {circleOutline(0.0f, 0.0f, 0.5f)});
        resources.add("slab", {slabOutline()});
        resources.add("sensorbox", {boxOutline(0.5f, 0, 1)});
        for (const char* extra : {"TowerBowBig_0", "TowerBowBig_1", "Leader_Face00", "Leader_Face01",
                                  "Leader_Face02", "Leader_Face03", "Leader_Face04"}) {
            resources.add(extra, {});
        }
        match.setResources(&resources);
        match.setListener(&listener);
        match.setUnitSystem(&ticker);
        match.start(true, true);
        match.world->setSounds(&sounds);
    }
    ~MicroBattle()
    {
        match.stop();
        match.setUnitSystem(nullptr);
    }
    MicroBattle(const MicroBattle&) = delete;
    MicroBattle& operator=(const MicroBattle&) = delete;

    static kv::ShapeOutline slabOutline()
    {
        kv::ShapeOutline o;
        o.init(0, 4, 0);
        o.append(-20.0f, -0.5f);
        o.append(20.0f, -0.5f);
        o.append(20.0f, 0.5f);
        o.append(-20.0f, 0.5f);
        return o;
    }

    // Writes the objects as a level, reads it into the world, links and
    // starts everything; objects of side -1 and up join the unit list.
    // Returns the objects in the order given (none, with loadError set,
    // when the level cannot be written or read).
    std::vector<kv::GameObject*> load(const std::vector<MicroObject>& objects)
    {
        kv::LevelSource level;
        int32_t id = 1;
        for (const MicroObject& o : objects) {
            kv::LevelObjectSource s = o.source;
            s.id = id++;
            for (kv::LevelComponentSource& c : s.components) {
                c.id = id++;
            }
            level.objects.push_back(s);
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            for (const MicroObject::Links& l : objects[i].links) {
                for (int target : l.objects) {
                    const int32_t targetId =
                        target < 0 ? 0 : level.objects[static_cast<size_t>(target)].components[0].id;
                    level.objects[i].components[l.component].links.push_back({0, 0, targetId});
                }
            }
        }
        std::vector<uint8_t> bytes;
        std::string error;
        if (!kv::LevelFileWriter::write(level, bytes, error)) {
            loadError = error;
            return {};
        }
        kv::GameWorld& world = *match.world;
        const size_t first = world.objects().size();
        if (kv::readLevel(world, bytes.data(), bytes.size(), nullptr) != kv::LEVEL_OK) {
            loadError = "the written level does not read back";
            return {};
        }
        std::vector<kv::GameObject*> made(world.objects().begin() + static_cast<std::ptrdiff_t>(first),
                                          world.objects().end());
        for (size_t i = 0; i < made.size() && i < objects.size(); ++i) {
            made[i]->side = objects[i].sideValue;
            made[i]->unitType = objects[i].unitType;
        }
        world.finishLevelLoad();
        for (kv::GameObject* o : made) {
            o->start();
            o->attachToMatch(&match);
            if (o->side >= -1) {
                match.units->units().push_back(o);
            }
        }
        return made;
    }

    // One battle tick: every object, the physics step, the match's tick.
    void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            match.world->step();
            match.tick += 1;
        }
    }

    // Every body's position, angle and velocities and every component's
    // snapshot record (without the drawing-only ones), in world order.
    void addState(Fnv1a<uint64_t>& h, bool withVisual = true) const
    {
        for (const kv::GameObject* o : match.world->objects()) {
            if (const b2Body* b = bodyOf(o)) {
                for (int32_t v : {b->GetPosition().x.raw(), b->GetPosition().y.raw(), b->GetAngle().raw(),
                                  b->GetLinearVelocity().x.raw(), b->GetLinearVelocity().y.raw(),
                                  b->GetAngularVelocity().raw()}) {
                    h.addInt32(v);
                }
            }
            uint8_t buffer[512];
            for (const kv::Component* c : o->components) {
                if (!withVisual && (c->getCategory() == 1 || c->getCategory() == 6 || c->getType() == 37)) {
                    continue;
                }
                b2StateStream s(buffer, sizeof(buffer));
                c->writeState(s);
                h.addBytes(buffer, static_cast<size_t>(s.GetPosition()));
            }
            h.addInt32(o->health);
        }
    }

    // Steps the battle, folding the state of every tick into one digest.
    uint64_t run(int ticks)
    {
        Fnv1a<uint64_t> h;
        for (int t = 0; t < ticks; ++t) {
            step();
            addState(h);
        }
        return h.value();
    }

    // A contact record as the owner sees it: its body's first fixture, the
    // other body's first fixture (none without a body), the point, normal
    // (owner to other) and separation.
    static kv::ContactEvent contact(uint8_t kind, kv::GameObject* owner, kv::GameObject* other, b2Vec2 point = b2Vec2(),
                                    b2Vec2 normal = b2Vec2(), int32_t separation = 0)
    {
        kv::ContactEvent e;
        e.kind = kind;
        e.objectA = owner;
        e.objectB = other;
        b2Body* a = bodyOf(owner);
        b2Body* b = bodyOf(other);
        e.fixtureA = a != nullptr ? a->GetFixtureList() : nullptr;
        e.fixtureB = b != nullptr ? b->GetFixtureList() : nullptr;
        e.setWorldManifold().normal = normal;
        e.setWorldManifold().points[0] = point;
        e.setWorldManifold().separations[0] = b2Fixed::fromRaw(separation);
        return e;
    }

    static b2Body* bodyOf(const kv::GameObject* o)
    {
        return o != nullptr && o->physical != nullptr ? static_cast<kv::CompPhysical*>(o->physical)->getBody()
                                                      : nullptr;
    }
    template <class C>
    static C* comp(const kv::GameObject* o)
    {
        return static_cast<C*>(o->getComponent(C::TYPE));
    }

    kv::ResourceTable resources;
    std::string loadError;
    MicroBattleListener listener;
    RecordingBattleSounds sounds; // stamped with match.tick, set once the match exists
    TickEveryObject ticker;
    kv::Match match;
};

} // namespace battletest
