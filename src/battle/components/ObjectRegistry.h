#pragma once

#include <cstdint>
#include <cstddef>
#include <map>

namespace kv {

class Component;
class GameObject;

// Numbers the objects and components of one world (or of the prototype
// catalogue) from one counter, so no object shares an id with a component.
class ObjectRegistry {
public:
    // A non-zero request is used as given and pushes the counter past it;
    // 0 takes the next id.
    int32_t takeId(int32_t requested);

    void registerComponent(int32_t id, Component* component);
    void unregisterComponent(const Component* component);
    Component* findComponent(int32_t id) const;

    void registerObject(int32_t id, GameObject* object);
    void unregisterObject(const GameObject* object);
    GameObject* findObject(int32_t id) const;

    uint32_t nextId() const { return m_nextId; }
    void setNextId(uint32_t next) { m_nextId = next; }
    size_t componentCount() const { return m_components.size(); }
    size_t objectCount() const { return m_objects.size(); }

private:
    uint32_t m_nextId = 1;
    std::map<int32_t, Component*> m_components;
    std::map<int32_t, GameObject*> m_objects;
};

} // namespace kv
