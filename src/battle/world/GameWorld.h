#pragma once

#include "battle/components/ObjectRegistry.h"
#include "battle/world/ActiveWorld.h"
#include "battle/world/AreaEffects.h"
#include "battle/world/BattleSounds.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/LevelSettings.h"
#include "battle/world/ObjectLink.h"
#include "battle/world/PhysicsWorld.h"
#include "battle/world/SignalManager.h"
#include "battle/world/ViewProjection.h"
#include "battle/world/VisualBoundsTree.h"
#include "battle/world/WorldCamera.h"
#include "physics/common/b2Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Component;
class CompAreaSensor;
class GameObject;
class Match;
class TimedEffectSink;
class WorldMatch;
struct ObjectTransform;

// The world a battle's objects live in: level settings, physics, objects in
// creation order, the id registry, the link records and the listener. It
// grows with the match; what exists here is what loading levels needs.
class GameWorld {
public:
    static constexpr uint32_t FLAG_LOADED = 0x1;
    static constexpr uint32_t FLAG_LOADING = 0x2;
    static constexpr uint32_t FLAG_SETTINGS_LOCKED = 0x4;
    static constexpr uint32_t FLAG_NO_GRAPHICS = 0x20;

    // What finishLevelLoad found missing (0: nothing).
    static constexpr int MISSING_TEAM = 0x1;
    static constexpr int MISSING_TOWER = 0x2;
    static constexpr int MISSING_TONGUE = 0x4;
    static constexpr int MISSING_BOW = 0x8;

    // Squared distances and gaps of the nearest-unit queries stay below this (15000.0).
    static constexpr int64_t NEAREST_BOUND = 983040000;

    GameWorld();
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Creates the physics world (and a ground body when asked) for the
    // match, or for a scene without one.
    void init(const ResourceSource* resources, bool withGroundBody, WorldMatch* match = nullptr);
    // Destroys and frees every object, then the physics world.
    void shutdown();

    // One simulation step: the match's units, the physics step with its
    // contacts, the frame's gather, then the removals are freed.
    void step();
    // The same without unit logic: bodies fall and settle.
    void advanceIdle();
    // As advanceIdle without the physics step.
    void advanceFrame();
    // After the level and towers files: links the objects, has the match
    // bind its teams, lifts the towers and leader pieces so that they drop
    // in, and tells the listener. Returns the MISSING_ bits of what a team
    // lacked; absent objects are left alone.
    int finishLevelLoad();
    // The listener hears that the battle ended, then the match's teams
    // clear their tower slots.
    void onBattleEnded(Match* match);

    // A new object with the id (0: the next one) appended to the list.
    GameObject* createObject(std::vector<GameObject*>& list, int32_t resourceIndex, const ObjectTransform& transform,
                             bool withVisual, int32_t id);
    GameObject* findObject(const std::string& name) const;
    void attachChild(GameObject* child, GameObject* parent);
    // After a level's links: stop and reset, joints, placement offsets.
    void resetPhysics();
    void notifyObjectAdded(GameObject* object);

    // The visual bounds tree the visual side culls with (none: the empty
    // base, every proxy -1). Not owned.
    void setVisualBoundsTree(VisualBoundsTree* tree) { m_visualTree = tree; }
    VisualBoundsTree& visualBoundsTree() { return m_visualTree != nullptr ? *m_visualTree : m_nullVisualTree; }
    // The object's model bounds (a point when unknown), x and y scaled by
    // its 2-D scale, rotated by its orientation (the bounds of the turned
    // box) and moved to its position.
    void computeVisualBox(const GameObject* object, float min[3], float max[3]) const;
    // The camera and the engine's view (none: the still base camera and a
    // view that draws nothing). Not owned.
    void setCamera(WorldCamera* camera) { m_camera = camera; }
    WorldCamera& camera() const { return m_camera != nullptr ? *m_camera : m_stillCamera; }
    void setViewProjection(ViewProjection* view) { m_view = view; }
    ViewProjection& viewProjection() const { return m_view != nullptr ? *m_view : m_nullView; }
    // Battle views of side 1 are mirrored: drawn x positions are negated.
    void setMirroredView(bool mirrored) { m_mirroredView = mirrored; }
    bool mirroredView() const { return m_mirroredView; }
    // The camera's shake and easing (base 0.01).
    void updateCamera(float dt);
    // Sets projection, view and frustum for drawing from the camera, blended
    // by the interpolation factor (top-down when the level asks for it).
    void applyCameraView();
    // The world camera's eye and target (and near plane) for a camera
    // position and orientation under the level's view flags.
    static constexpr float CAMERA_FAR_PLANE = 60.0f;
    static void cameraLookAt(uint32_t viewFlags, const float position[3], const float orientation[4], float eye[3],
                             float target[3], float& nearPlane);
    // Where the view ray through the screen point meets the ground plane
    // z = 0 (x mirrored with the view); false without a ray or when the ray
    // runs parallel to the ground.
    bool screenToGround(float screenX, float screenY, float out[3]) const;

    // A proxy for the object's visual box, its id kept in the object.
    void addVisualProxy(GameObject* object);
    void moveVisualProxy(GameObject* object);
    // Frees the object's proxy (when it has one) and sets the id to -1.
    void removeVisualProxy(GameObject* object);
    // A slippery (suspend false) or suspend record for the object, in the
    // world's area-effect lists unless another sink is installed.
    int addTimedEffect(GameObject* object, bool suspend, int32_t duration);
    void setTimedEffectSink(TimedEffectSink* sink) { m_timedEffects = sink != nullptr ? sink : &m_areaEffects; }
    AreaEffects& areaEffects() { return m_areaEffects; }
    void updateAreaEffects(Match* match) { m_areaEffects.update(*this, match); }
    void clearAreaEffects() { m_areaEffects.clear(); }
    void removeAreaEffectsOf(GameObject* object) { m_areaEffects.removeObject(object); }
    int32_t getSlipperyTicksLeft(const GameObject* object) const { return m_areaEffects.slipperyTicksLeft(object); }
    void registerAreaSensor(CompAreaSensor* sensor);
    void unregisterAreaSensor(CompAreaSensor* sensor);
    const std::vector<CompAreaSensor*>& areaSensors() const { return m_areaSensors; }
    BattleSounds& sounds() { return m_sounds != nullptr ? *m_sounds : m_silentSounds; }
    void setSounds(BattleSounds* sounds) { m_sounds = sounds; }
    // The child takes its matrix from the parent from now on; detaching makes
    // an object its own root again.
    void attachObject(GameObject* parent, GameObject* child);
    void detachObject(GameObject* object);
    // Makes the object its own root, takes it out of the simulation and
    // queues it; flushRemovals frees the queue (and drops freed objects
    // from the world's list).
    void destroyObject(GameObject* object);
    // Queued to be freed at the end of the step: nothing may keep a pointer to it.
    bool isRemovalPending(const GameObject* object) const;
    void flushRemovals();
    // Takes the object out of the list (the last one fills its place), the
    // active world and the match, then destroys it.
    void removeObject(std::vector<GameObject*>& list, GameObject* object);
    // Every object out of the world, freed with its physics and proxies, and
    // the links and area effects forgotten: a menu scene loads its next
    // level into the same world. Not part of a battle's saved state.
    void clearObjects();

    // Nearest units of the match's list (first in list order on ties), each
    // below NEAREST_BOUND; measure is 0 when none is found. The first three
    // answer the user data of the unit body's first fixture.
    GameObject* findNearestUnitToGoal(int side, int64_t& measure) const;
    GameObject* findNearestEnemy(int side, const b2Vec2& point, bool aheadOnly, int unitClass, int64_t& measure) const;
    GameObject* findNearestEnemyInRange(int side, const b2Vec2& point, bool aheadOnly, int unitClass,
                                        b2Fixed minDistance, b2Fixed maxSpeed, int64_t& measure) const;
    GameObject* findNearestOfType(int side, const b2Vec2& point, int unitType, int64_t& measure) const;

    // The object links: removing a target tells each linking component
    // (onTargetLost) and drops the link; removing a component's links tells
    // it the same way.
    void addObjectLink(Component* component, GameObject* target);
    void removeObjectLinksOf(Component* component);
    const std::vector<ObjectLink>& objectLinks() const { return m_objectLinks; }
    // Forgets every link without telling anyone (the match is stopping).
    void clearObjectLinks() { m_objectLinks.clear(); }

    // A collision group no object holds yet (1, 2, ... from init), for an
    // emitter and what it fires, so they pass through each other.
    int32_t nextCollisionGroup() { return ++m_groupCounter; }
    // The last group handed out; a restored battle continues the count.
    int32_t collisionGroupCounter() const { return m_groupCounter; }
    void setCollisionGroupCounter(int32_t counter) { m_groupCounter = counter; }

    LevelSettings& settings() { return m_settings; }
    const LevelSettings& settings() const { return m_settings; }
    PhysicsWorld& physics() { return m_physics; }
    ActiveWorld& activeWorld() { return m_active; }
    float interpolationFactor() const { return m_interpolation; }
    std::vector<GameObject*>& objects() { return m_objects; }
    const std::vector<GameObject*>& objects() const { return m_objects; }
    ObjectRegistry& registry() { return m_registry; }
    SignalManager& signals() { return m_signals; }
    GameWorldListener& listener() { return m_listener != nullptr ? *m_listener : m_nullListener; }
    // Tells the listener that value goes from one object to another over
    // the ticks (its point event, from both places now).
    void raisePointEvent(int32_t value, int32_t duration, const GameObject& from, const GameObject& to);
    // The same for the objects of two ids. An id that names no object of
    // the world any more is told in one line and reports nothing; false then.
    bool raisePointEvent(int32_t value, int32_t duration, int32_t fromId, int32_t toId);
    void setListener(GameWorldListener* listener) { m_listener = listener; }
    WorldMatch* match() const { return m_match; }
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

private:
    Match* matchObject() const;
    void gatherFrame();
    struct NearestQuery;
    GameObject* findNearest(const NearestQuery& query, int64_t& measure) const;

    LevelSettings m_settings;
    PhysicsWorld m_physics;
    ActiveWorld m_active;
    float m_interpolation = 1.0f;
    std::vector<GameObject*> m_objects;
    std::vector<GameObject*> m_removals;
    uint32_t m_flags = FLAG_NO_GRAPHICS;
    GameWorldListener* m_listener = nullptr;
    WorldMatch* m_match = nullptr;
    AreaEffects m_areaEffects;
    TimedEffectSink* m_timedEffects = &m_areaEffects;
    std::vector<CompAreaSensor*> m_areaSensors;
    BattleSounds* m_sounds = nullptr;
    BattleSounds m_silentSounds;
    GameWorldListener m_nullListener;
    VisualBoundsTree* m_visualTree = nullptr;
    VisualBoundsTree m_nullVisualTree;
    WorldCamera* m_camera = nullptr;
    mutable WorldCamera m_stillCamera;
    ViewProjection* m_view = nullptr;
    mutable ViewProjection m_nullView;
    bool m_mirroredView = false;
    ObjectRegistry m_registry;
    SignalManager m_signals;
    int32_t m_groupCounter = 0;
    std::vector<ObjectLink> m_objectLinks;
};

} // namespace kv
