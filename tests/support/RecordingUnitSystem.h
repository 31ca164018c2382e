#pragma once

// A unit layer that writes down every unit the match asks it to create and
// creates none; its per-tick update ticks the listed units' components.

#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"

#include <cstdint>
#include <vector>

namespace battletest {

class RecordingUnitSystem : public kv::MatchUnitSystem {
public:
    struct Created {
        int tick;
        int side;
        int unitType;
        int level;
        int32_t x, y, vx, vy;
    };

    kv::GameObject* createUnit(kv::Match& match, int side, int unitType, int level, int32_t x, int32_t y, int32_t vx,
                               int32_t vy, int32_t) override
    {
        created.push_back({match.tick, side, unitType, level, x, y, vx, vy});
        return nullptr;
    }
    void updateUnits(kv::Match& match) override
    {
        if (match.units == nullptr) {
            return;
        }
        // A copy: a unit may leave the list while the others tick.
        const std::vector<kv::GameObject*> list = match.units->units();
        for (kv::GameObject* unit : list) {
            if ((unit->flags & kv::GameObject::FLAG_REMOVING) == 0) {
                unit->tick(&match);
            }
        }
    }

    std::vector<Created> created;
};

// A dynamic unit with a box body (resource index 0 of the catalogue has no
// shapes, so the body gets none) entered into the match's unit list.
inline kv::GameObject* addMatchUnit(kv::Match& match, int8_t side, int8_t unitType, float x, float y,
                                    int32_t health = 100000)
{
    kv::GameWorld& world = *match.world;
    kv::ObjectTransform t;
    t.position[0] = x;
    t.position[1] = y;
    kv::GameObject* o = world.createObject(world.objects(), 0, t, false, 0);
    o->side = side;
    o->unitType = unitType;
    o->health = health;
    auto* p = static_cast<kv::CompPhysical*>(kv::createComponent(world.registry(), o, 0, 0, true));
    p->saved().bodyType = 2;
    o->addComponent(p);
    o->createPhysics(&world);
    o->resetData(&world);
    o->start();
    match.units->units().push_back(o);
    return o;
}

} // namespace battletest
