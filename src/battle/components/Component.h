#pragma once

#include <cstdint>
#include <vector>

class b2Contact;
class b2Joint;
class b2StateStream;
struct b2Manifold;

namespace kv {

class GameObject;
class GameWorld;
class Match;
class ShapeOutline;
struct ContactEvent;
struct LinkRecord;
struct ObjectLink;

using LinkList = std::vector<LinkRecord*>;

// One aspect of a battle object (body, shape, picture, joint, trigger,
// behaviour). Each class declares a saved block (as authored) and a live
// block (the working copy) of identical layout: word 0 is the flag word,
// the following words are values (floats unless the class says otherwise).
class Component {
public:
    static constexpr int TYPE_COUNT = 38;

    explicit Component(GameObject* owner) : m_owner(owner) {}
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual ~Component();
    virtual int getType() const = 0;
    virtual int getCategory() const = 0;
    virtual const void* getSavedData() const = 0;
    virtual void* getSavedData() = 0;
    virtual const void* getData() const = 0;
    virtual void* getData() = 0;
    virtual void enable(bool byObject);
    virtual void disable(bool byObject);
    virtual void createPhysics(GameWorld* world);
    virtual void destroyPhysics(GameWorld* world);
    virtual void attachToMatch(Match* match);
    virtual void detachFromMatch(Match* match);
    virtual void setFlag(int bit, bool on);
    virtual void setValue(int index, float value);
    virtual void onPreSolve(Match* match, GameObject* other, b2Contact* contact, const b2Manifold* oldManifold);
    virtual int onContact(Match* match, GameObject* other, const ContactEvent& event);
    virtual void tick(Match* match);
    virtual void applyValue(int index, int bit) = 0;
    virtual void onJointDestroyed(b2Joint* joint);
    virtual void onTargetLost(ObjectLink* pairing);
    virtual void writeState(b2StateStream& stream) const;
    virtual void readState(b2StateStream& stream);
    virtual void setLink(GameWorld* world, int index, Component* target, bool defer);
    virtual LinkList* getLinks();
    virtual void clearLink(GameWorld* world, int index, Component* target);
    virtual void onSignal(int value);
    virtual void resetData(GameWorld* world) = 0;
    virtual const char* getLinkName(int index) const;
    virtual void copySavedData(const Component& source);

    // Number of 32-bit words in each of the two blocks; bounds every access by index.
    virtual int getBlockWords() const = 0;
    // The authored outline of a shape component (type 1); null for every other type.
    virtual ShapeOutline* getOutline();

    GameObject* getOwner() const { return m_owner; }
    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }

    // Word access by index, bounded by getBlockWords (out of range: 0 / ignored).
    uint32_t savedWord(int index) const;
    void setSavedWord(int index, uint32_t bits);
    uint32_t liveWord(int index) const;
    void setLiveWord(int index, uint32_t bits);
    float savedFloat(int index) const;
    float liveFloat(int index) const;

protected:
    // The shared copy of flags and the first value from a component of the same class.
    void copyTwoSavedWords(const Component& source);

private:
    GameObject* m_owner;
    int32_t m_id = 0;
};

} // namespace kv
