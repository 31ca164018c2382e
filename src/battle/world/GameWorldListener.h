#pragma once

#include <cstdint>

class b2Joint;

namespace kv {

class GameObject;
class GameWorld;
class Match;

// How the battle world reports to the visual side. The base does nothing,
// which is also what a headless world uses.
class GameWorldListener {
public:
    virtual ~GameWorldListener() = default;
    virtual void onObjectAdded(GameWorld* world, GameObject* object);
    virtual void onObjectRemoved(GameWorld* world, GameObject* object);
    // A solid contact began: its first point (x, y, 0) and first normal impulse.
    virtual void onContact(GameObject* a, GameObject* b, const float point[3], float impulse);
    // The level is loaded, linked and its towers placed.
    virtual void onWorldCreated(GameWorld* world);

    // What the match reports.
    virtual void onLevelLoaded();
    virtual void onLevelUnloaded();
    virtual void onBattleReady();
    virtual void onBattleEnded(Match* match);
    virtual void onOvertime();
    // kind 0 out of sync, 1 and 2 the extra-time lines, 3 sudden death, 4 an item
    virtual void showMessage(int kind, const char* text, int player);
    // A tutorial opponent's think count, every tick from its first think.
    virtual void onTutorialEvent(int profile, int thinkCount);
    virtual void showMessageEx(int kind, const char* text, int player, uint32_t rgba);
    virtual void onUnitLaunched(int tick, int player, int unitType);
    // A launch that is decided but drops later (the built-in opponent's, a
    // local battle's): tick is the match tick of the decision, window the
    // four 16.16 aim values. Visual only; nothing flows back.
    virtual void onLaunchScheduled(int tick, int player, int unitType, int level, const int32_t window[4]);
    virtual void onUnitSpawned(int side, int unitType, GameObject* unit);
    // A joint whose line between its two anchors is drawn this frame.
    virtual void onJointLine(b2Joint* joint);
    virtual void onBattleEvent(int tick, int32_t kind, int32_t value0, int32_t value1);
    virtual void onRewardCollected(Match* match, GameObject* object, int charged, float fraction);
    virtual void onUnitDied(Match* match, GameObject* victim, GameObject* killer);
    virtual void onUnitRemoved(Match* match, GameObject* unit);
    virtual void onUnitKilled(int side, int item, int32_t x, int32_t y);
    virtual void onUnitReachedGoal(GameObject* unit, int lineSide, int unitSide);
    virtual void onUnitScored(Match* match, GameObject* unit);
    virtual void onDamageScored(int tick, int side, int unitType, int32_t damage, int32_t bonus, int32_t x, int32_t y);
    virtual void onLeaderHit(int tick, int side);
    virtual void onTowerDestroyed(int tick, GameWorld* world, int objectId, int slot, int side);
    // A blast or a hard landing at the object (the visual side plays its effect).
    virtual void onExplosion(GameObject* object);

    // What the components report (camera shake, hit sounds, effects).
    virtual void onUnitDestroyed(Match* match, GameObject* unit);
    virtual void onImpact(int tick, int effectKind, GameWorld* world, const float point[3], GameObject* object);
    virtual void onCollisionSound(GameObject* a, GameObject* b, int32_t damage, int kind);
    virtual void onSpawnEffect(int effect, GameWorld* world, const float position[3], float a, float b);
    // A unit emitter's effect at a unit it spawned, and its spawn sound.
    virtual void onEffectAtObject(int effect, GameObject* object);
    virtual void onUnitSound(int side, int unitType, int ownerUnitType);
    // Something carried from one field point to another (16.16 x, y) over
    // a number of ticks (the visual side makes it travel).
    virtual void onPointEvent(int32_t value, int32_t duration, int32_t fromX, int32_t fromY, int32_t toX,
                              int32_t toY);
    // The small effect at a point of the field.
    virtual void onObjectEffect(const float position[3]);
    // Content error: a component found no companion of the type it needs
    // on its object (or named object); the use was skipped.
    virtual void onMissingCompanion(GameObject* object, int componentType, int companionType);
};

} // namespace kv
