#pragma once

// A match on the sample level whose unit layer ticks the units a test adds
// (built inline: a body from a small resource table plus the components
// under test), so behaviour components run inside real match ticks.

#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/match/MatchFixture.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/units/AttackQueue.h"
#include "battle/common/FixedConvert.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ResourceTable.h"
#include "foundation/util/Fnv1a.h"
#include "physics/dynamics/b2Body.h"
#include "support/BattleWorldFixture.h"
#include "support/LayeredResources.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace behaviourtest {

using battletest::LayeredResources;

// Ticks every unit of the match's list, in list order, each world step; a
// unit asked for is a small undamped ball of that side and type, written
// down with the tick and its launch.
class TickingUnits : public kv::MatchUnitSystem {
public:
    struct Spawn {
        int32_t tick;
        int side;
        int unitType;
        int level;
        int32_t x, y, vx, vy;
        kv::GameObject* unit;
    };

    void updateUnits(kv::Match& match) override
    {
        const std::vector<kv::GameObject*> units = match.units->units();
        for (kv::GameObject* unit : units) {
            unit->tick(&match);
        }
    }
    kv::GameObject* createUnit(kv::Match& match, int side, int unitType, int level, int32_t x, int32_t y, int32_t vx,
                               int32_t vy, int32_t) override
    {
        kv::ObjectTransform t;
        t.position[0] = static_cast<float>(x) / 65536.0f;
        t.position[1] = static_cast<float>(y) / 65536.0f;
        kv::GameObject* o = match.world->createObject(match.units->units(), LayeredResources::CIRCLE, t, false, 0);
        o->side = static_cast<int8_t>(side);
        o->unitType = static_cast<int8_t>(unitType);
        o->level = static_cast<int8_t>(level);
        o->health = 100 * 4096;
        o->flags |= 0x200u;
        auto* p = static_cast<kv::CompPhysical*>(kv::createComponent(match.world->registry(), o, 0, 0, true));
        p->saved().bodyType = 2;
        p->saved().linearDamping = 0.0f;
        p->saved().flags &= ~(0x3Fu << 12);  // collides with nothing: a free flight
        o->addComponent(p);
        if (outfit) {
            outfit(match, o);
        }
        o->createPhysics(match.world);
        o->resetData(match.world);
        o->start();
        o->attachToMatch(&match);
        p->getBody()->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(vx), b2Fixed::fromRaw(vy)));
        spawns.push_back({match.tick, side, unitType, level, x, y, vx, vy, o});
        return o;
    }

    kv::AttackQueue* attackQueue() override { return trackers; }

    std::vector<Spawn> spawns;
    // Adds components to each unit before its physics is made (none: a bare ball).
    std::function<void(kv::Match&, kv::GameObject*)> outfit;
    kv::AttackQueue* trackers = nullptr;  // where trackers register, when a test gives one
};

class BehaviourMatch : public matchtest::MatchTest {
protected:
    // The match outlives this fixture's unit layer and stops once more as
    // it goes: it must not reach the layer then.
    ~BehaviourMatch() override { match.setUnitSystem(nullptr); }

    // The sample level after a one-tick countdown.
    void startBattle(uint32_t seed = 7, bool headless = true)
    {
        match.setUnitSystem(&unitSystem);
        match.setResources(&layered);
        match.setListener(&listener);
        match.start(false, headless);
        match.setOptions(2, seed, 0, -1, 0, -1);
        const kv::Match::PlayerLevelRecord levels[2] = {{3, nullptr}, {3, nullptr}};
        match.setPlayerLevels(levels, 2);
        int32_t decks[16];
        for (int i = 0; i < 16; ++i) {
            decks[i] = matchtest::packCard(i, 1);
        }
        match.setDecks(decks, 2);
        ASSERT_EQ(match.prepareLevel(1), 0);
        run(2);
    }

    // A unit of the side at (x, y) with a body of the shape (2 dynamic).
    kv::GameObject* addUnit(int32_t shape, float x, float y, int8_t side, int8_t unitType = 5, int bodyType = 2)
    {
        kv::ObjectTransform t;
        t.position[0] = x;
        t.position[1] = y;
        kv::GameWorld& world = *match.world;
        kv::GameObject* o = world.createObject(match.units->units(), shape, t, false, 0);
        o->side = side;
        o->unitType = unitType;
        o->health = 100 * 4096;
        auto* p = static_cast<kv::CompPhysical*>(kv::createComponent(world.registry(), o, 0, 0, true));
        p->saved().bodyType = bodyType;
        o->addComponent(p);
        return o;
    }

    template <class T>
    T* addBehaviour(kv::GameObject* o, int type, uint32_t flags, std::initializer_list<std::pair<int, float>> words = {})
    {
        auto* c = static_cast<T*>(kv::createComponent(match.world->registry(), o, type, 0, true));
        c->setSavedWord(0, flags);
        for (const auto& w : words) {
            c->setSavedWord(w.first, kv::floatBits(w.second));
        }
        o->addComponent(c);
        return c;
    }

    // Physics, reset, enable and attach, as a spawned unit gets them.
    void finish(kv::GameObject* o)
    {
        o->createPhysics(match.world);
        o->resetData(match.world);
        o->start();
        o->attachToMatch(&match);
    }

    static b2Body* bodyOf(const kv::GameObject* o)
    {
        return static_cast<const kv::CompPhysical*>(o->physical)->getBody();
    }

    // Every unit body's position, angle and velocity folded in.
    void foldUnits(Fnv1a<uint64_t>& h) const
    {
        for (const kv::GameObject* o : match.units->units()) {
            if (const b2Body* b = bodyOf(o)) {
                for (int32_t v : {b->GetPosition().x.raw(), b->GetPosition().y.raw(), b->GetAngle().raw(),
                                  b->GetLinearVelocity().x.raw(), b->GetLinearVelocity().y.raw()}) {
                    h.addInt32(v);
                }
            }
            h.addInt32(o->health);
        }
        h.addInt32(static_cast<int32_t>(match.getChecksum()));
    }

    LayeredResources layered;
    TickingUnits unitSystem;
};

} // namespace behaviourtest
