#pragma once

// A running match without a level: a flat static ground whose top is at
// y = 0 (the match's ground line), melee units built directly in the unit
// list, and a unit layer that only fights (the attack queue on the match's
// impact, removal and pending-hit hooks). Tests and benchmarks share it.

#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/units/AttackQueue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ResourceTable.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/dynamics/b2Body.h"
#include "support/BattleWorldFixture.h"
#include "support/RecordingBattleSounds.h"

#include <string>
#include <vector>

namespace meleetest {

class FightingUnits : public kv::MatchUnitSystem {
public:
    void resolvePendingHits(kv::Match& match) override { queue.tick(match); }
    void clearPendingHits(kv::Match&) override { queue.clear(); }
    void onObjectRemoved(kv::Match& match, kv::GameObject* object) override { queue.onObjectRemoved(match, object); }
    void onImpact(kv::Match& match, kv::GameObject* object, kv::GameObject* other,
                  const kv::ContactEvent& event) override
    {
        queue.onImpact(match, *object, other, event);
    }
    kv::AttackQueue* attackQueue() override { return &queue; }

    kv::AttackQueue queue;
};

// The melee unit types of these tests: 1 a plain fighter, 2 a long-reach
// one, 3 a unit nobody attacks (Type 2), 4 one that never attacks (Attack 0).
inline const char* meleeConfig()
{
    return R"({"Units": [{},
 {"Type": 0, "Damage": {"Attack": 1.0, "HitInterval": 40, "HitDamageImpulse": 4, "HitAnimDelay": 5, "HitAnimDelayAudio": 3},
  "Levels": {"Health": 100, "DamageUnit": 10, "DamageUnitCritical": 25, "DamageStomp": 7}, "Meta": {"Rarity": 0}},
 {"Type": 0, "Damage": {"Attack": 1.0, "HitInterval": 40, "HitDamageImpulse": 2, "HitAnimDelay": 8, "HitAnimDelayAudio": 4},
  "Levels": {"Health": 120, "DamageUnit": 12, "DamageUnitCritical": 30, "DamageStomp": 5}, "Meta": {"Rarity": 1}},
 {"Type": 2, "Damage": {"Attack": 1.0}, "Levels": {"Health": 50}, "Meta": {"Rarity": 0}},
 {"Type": 0, "Damage": {"Attack": 0.0}, "Levels": {"Health": 50}, "Meta": {"Rarity": 0}}]})";
}

struct MeleeScene {
    enum Resource { NONE = 0, BOX = 1, GROUND = 2 };

    // False when the battle rules did not load.
    bool start()
    {
        const std::string text = meleeConfig();
        if (!kv::BattleConfig::load(text.data(), static_cast<int32_t>(text.size()))) {
            return false;
        }
        resources.add("none", {});
        resources.add("box", {battletest::boxOutline(0.5f)});
        kv::ShapeOutline ground;
        ground.init(0, 4, 0);
        ground.append(-60.0f, -1.0f);
        ground.append(60.0f, -1.0f);
        ground.append(60.0f, 0.0f);
        ground.append(-60.0f, 0.0f);
        resources.add("ground", {ground});
        match.setResources(&resources);
        match.setUnitSystem(&units);
        match.start(false, true);
        match.world->setSounds(&sounds);
        sounds.setClock(&match.tick);
        kv::GameObject* floor = object(match.world->objects(), GROUND, 0.0f, 0.0f, 0);
        floor->side = -2;
        floor->createPhysics(match.world);
        floor->resetData(match.world);
        floor->start();
        return true;
    }
    void stop()
    {
        match.stop();
        kv::BattleConfig::resetDefaults();
    }

    kv::GameObject* object(std::vector<kv::GameObject*>& list, int resource, float x, float y, int bodyType)
    {
        kv::ObjectTransform t;
        t.position[0] = x;
        t.position[1] = y;
        kv::GameObject* o = match.world->createObject(list, resource, t, false, 0);
        auto* p = static_cast<kv::CompPhysical*>(kv::createComponent(match.world->registry(), o, 0, 0, true));
        p->saved().bodyType = bodyType;
        p->saved().flags |= kv::CompPhysical::FLAG_FIXED_ROTATION;
        o->addComponent(p);
        return o;
    }

    // A unit of the type and side standing (bottom on the ground) at x, as a
    // spawn leaves it: full health, next attack critical.
    kv::GameObject* unit(int unitType, int side, float x, float y = 0.5f, int bodyType = 2, int level = 0)
    {
        kv::GameObject* o = object(match.units->units(), BOX, x, y, bodyType);
        o->side = static_cast<int8_t>(side);
        o->unitType = static_cast<int8_t>(unitType);
        o->level = static_cast<int8_t>(level);
        o->createPhysics(match.world);
        o->resetData(match.world);
        o->flags |= 0x80100u;
        o->health = kv::BattleConfig::getUnitLevelStats(unitType, level).m_health;
        o->unitId = nextUnitId++;
        o->start();
        return o;
    }

    kv::Component* addComponent(kv::GameObject* o, int type)
    {
        kv::Component* c = kv::createComponent(match.world->registry(), o, type, 0, true);
        o->addComponent(c);
        c->resetData(match.world);
        return c;
    }

    static b2Body* bodyOf(const kv::GameObject* o) { return static_cast<kv::CompPhysical*>(o->physical)->getBody(); }
    static const kv::UnitLevelStats& stats(int unitType) { return kv::BattleConfig::getUnitLevelStats(unitType, 0); }

    // One fighting tick in the match's order: pending hits, the units'
    // own update (dead units removed), the physics step with its contacts,
    // then the tick count.
    void fight(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            units.resolvePendingHits(match);
            // The dead leave first, as the unit update removes them.
            std::vector<kv::GameObject*>& list = match.units->units();
            for (size_t j = 0; j < list.size();) {
                if (list[j]->health <= 0) {
                    match.world->removeObject(list, list[j]);
                } else {
                    ++j;
                }
            }
            for (kv::GameObject* u : match.units->units()) {
                u->tick(&match);
                // Units walk toward the other side (none at a walk force of 0).
                const int32_t push = u->side == 0 ? walkForce : -walkForce;
                bodyOf(u)->m_force.x += b2Fixed::fromRaw(push);
            }
            match.world->step();
            ++match.tick;
        }
    }

    kv::ResourceTable resources;
    FightingUnits units;
    battletest::RecordingBattleSounds sounds;
    kv::Match match;
    int16_t nextUnitId = 1;
    int32_t walkForce = 0;
};

} // namespace meleetest
