#pragma once

#include <cstdint>

struct b2Vec2;
class b2StateStream;
class b2World;

namespace kv {

class AttackQueue;
class GameObject;
class Match;
struct AimWindow;
struct ContactEvent;

// The unit layer of a battle as the match drives it: spawning from
// prototypes, the per-tick unit update, pending hits and the mana and
// item-effect state (squads and the unit-kind hooks are the match's
// SquadSpawner). The match calls it at fixed points of its tick;
// this base spawns nothing and keeps no state, so a battle without it runs
// on towers and mana alone.
class MatchUnitSystem {
public:
    virtual ~MatchUnitSystem();

    // A unit made from its prototype and entered into the match's unit list
    // (next id, flag 0x200, hooks told); null when nothing can be made.
    virtual GameObject* createUnit(Match& match, int side, int unitType, int level, int32_t x, int32_t y, int32_t vx,
                                   int32_t vy, int32_t angle);
    // Tick step 4, and the clear when the countdown ends.
    virtual void resolvePendingHits(Match& match);
    virtual void clearPendingHits(Match& match);
    // Tick step 5.
    virtual void tickManaState(Match& match);
    // The rate every player gains this tick (normal, extra or fury).
    virtual int32_t manaPerTick(const Match& match) const;
    virtual void startItem(Match& match, int item, int parameter, int side, int32_t strength);
    // The mana state's reaction to an object at a point (landings, shock waves).
    virtual void forwardManaEvent(Match& match, GameObject* object, const b2Vec2& point, int kind, int32_t ground);
    // The per-object update of every unit, inside the world step before physics.
    virtual void updateUnits(Match& match);
    // A tower about to be removed (its explosive goes off).
    virtual void onTowerDestroyed(Match& match, GameObject* tower);
    // Box 54 spawns unit 19 at this level; box 57 hands its position over.
    virtual int32_t itemUnitLevel(const Match& match) const;
    virtual void takeBoxPosition(Match& match, GameObject* box, GameObject* killer);
    // A pickup was collected: a running tether lets go.
    virtual void onTetherCollected(Match& match);
    // An object leaving the world: drop it from the pending hits.
    virtual void onObjectRemoved(Match& match, GameObject* object);
    // A contact delivered to the object, before its components: stomps and melee attacks.
    virtual void onImpact(Match& match, GameObject* object, GameObject* other, const ContactEvent& event);
    // The match's pending melee attacks and unit trackers; null without units.
    virtual AttackQueue* attackQueue();
    virtual void onMatchStop(Match& match);

    // The snapshot's mana and item-effect record: kind and phase bytes, eight
    // words, the object it holds (by index, -1 none). This base keeps no
    // item, so it writes an idle record and reads one over.
    using ObjectIndexOf = int32_t (*)(void* context, const GameObject* object);
    using ObjectAt = GameObject* (*)(void* context, int32_t index);
    virtual void writeItemState(b2StateStream& stream, ObjectIndexOf indexOf, void* context) const;
    virtual void readItemState(b2StateStream& stream, ObjectAt objectAt, void* context);
    // A running tether's anchor body as its place in the world's body list
    // (-1 none), and back.
    virtual int32_t itemAnchorIndex(const b2World& world) const;
    virtual void restoreItemAnchor(b2World& world, int32_t index);
};

} // namespace kv
