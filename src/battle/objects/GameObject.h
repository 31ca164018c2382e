#pragma once

#include "physics/common/b2Fixed.h"

#include <cstdint>
#include <string>
#include <vector>

class b2Contact;
class b2StateStream;
struct b2Manifold;

namespace kv {

class Component;
class GameWorld;
class Match;
class ObjectRegistry;
struct ContactEvent;

struct ObjectTransform {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

// Everything on the battlefield: a unit, a tower, a level piece, a chest. A
// plain record that owns an ordered array of at most nine components; most
// operations broadcast one component operation in array order.
class GameObject {
public:
    static constexpr int MAX_COMPONENTS = 9;

    // flags
    static constexpr uint32_t FLAG_MATRIX_DIRTY = 0x1;
    static constexpr uint32_t FLAG_GATHERED = 0x8;
    static constexpr uint32_t FLAG_REMOVE = 0x40;
    static constexpr uint32_t FLAG_REMOVING = 0x80;
    static constexpr uint32_t FLAG_SLIPPERY = 0x800;
    // levelFlags
    static constexpr uint16_t LEVEL_BEGIN_CONTACT = 0x4;
    static constexpr uint16_t LEVEL_DAMAGE_IMMUNE = 0x40;
    static constexpr uint16_t LEVEL_HEAD = 0x100;
    static constexpr uint16_t LEVEL_SOLVED_CONTACTS = 0x1000;
    // Every bit a level, a prototype or the rules give a meaning: all but
    // 0x1 and 0x80.
    static constexpr uint16_t LEVEL_KNOWN_FLAGS = 0xFF7E;

    GameObject();
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Component* getComponent(int type) const;
    // False (the caller keeps the component) when nine are held already.
    bool addComponent(Component* component);
    void updateCategoryMask();
    int componentCount() const { return static_cast<int>(components.size()); }

    void start();
    void stop();
    void createPhysics(GameWorld* world);
    void createJoints(GameWorld* world);
    void destroyJoints(GameWorld* world);
    // Bit 0 of releaseFlags also releases the components through the registry.
    void destroy(GameWorld* world, ObjectRegistry* registry, uint32_t releaseFlags);
    void attachToMatch(Match* match);
    void detachFromMatch(Match* match);
    void resetData(GameWorld* world);
    void tick(Match* match);
    // Each component's pre-solve, in order (only for objects with preSolveFlag).
    void preSolve(Match* match, GameObject* other, b2Contact* contact, const b2Manifold* oldManifold);
    // A delivered contact event: the components in order until one answers
    // non-zero; a contact solved again reaches them only with LEVEL_SOLVED_CONTACTS.
    void handleContact(Match* match, GameObject* other, const ContactEvent& event);
    // Bit 0 of damageFlags forces the damage; true when this damage killed the root.
    bool applyDamage(Match* match, int32_t amount, uint32_t damageFlags, bool report);
    // Not drawn and without unit sounds.
    bool isInvisible() const { return (flags & 0x200000u) != 0; }
    void computeRenderMatrix(const float position[3], const float rotation[4], const float scale[3], float alpha);
    void computeChildRenderMatrix(float alpha);
    // What the two above leave in the transforms when called with the
    // object's own transform, without the matrix: a frame that draws
    // nothing keeps the transforms the simulation and the snapshots read.
    void settleTransform() { previousTransform = transform; }
    void settleChildTransform();

    void writeState(b2StateStream& stream) const;
    void readState(b2StateStream& stream);

    int32_t id = 0;
    std::string name;
    int32_t resourceIndex = 0;
    // What only the drawing keeps of the object, beside what the battle
    // stores: snapshots never carry it, so drawing changes nothing a peer
    // compares.
    struct Drawn {
        // The resource shown in place of resourceIndex (the team dressing's
        // forms, the faces the screens set); -1 shows the stored one.
        int32_t resourceIndex = -1;
        // Its death effect was shown.
        bool deathShown = false;
        // A menu scene's material slot for the toon passes (-1: the pass's own).
        int32_t material = -1;
    } drawn;
    int32_t shownResourceIndex() const { return drawn.resourceIndex >= 0 ? drawn.resourceIndex : resourceIndex; }
    int32_t tag = -1;
    int32_t listenerProxy = 0;
    int32_t visualProxy = -1;
    int8_t side = -2;
    int8_t unitType = -1;
    int8_t level = 0;
    ObjectTransform initialTransform;
    int32_t age = 0;
    int32_t ticksAlive = 0;
    int32_t ticksSinceHit = 1000;
    int32_t reserved = 0;
    int32_t health = 0;
    float hitTimer = 0.0f;
    float hitFlash = 1.0f;
    float visualValue = 0.0f;
    bool damagedByHit = false;
    float battleIntensity = 0.0f;
    float rollAngle = 0.0f;  // drawn only: an arrow's random roll about its axis
    uint32_t flags = FLAG_MATRIX_DIRTY;
    ObjectTransform transform;
    ObjectTransform previousTransform;
    float renderMatrix[16];
    b2Fixed fixedScale = b2Fixed::fromRaw(b2Fixed::kOne);
    b2Fixed baseMass;
    int16_t unitId = 0;
    uint32_t categoryMask = 0;
    std::vector<Component*> components;
    GameObject* root;
    Component* physical = nullptr;
    Component* visual = nullptr;
    Component* unitAnimation = nullptr;
    uint16_t levelFlags = 0;
    // 0x8 latch feedback pending, 0x200 visual state changed, 0x8000 dead.
    uint16_t stateHalf = 0;
    int32_t frameStamp = 0;  // the active world's frame that last filed it
    bool preSolveFlag = false;
};

// A component owner or a body's user data viewed as its object.
inline GameObject* toGameObject(void* pointer)
{
    return static_cast<GameObject*>(pointer);
}

} // namespace kv
