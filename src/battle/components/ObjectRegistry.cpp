/*
 * Hands out ids and maps them to objects and components through plain pointers that it does not
 * own. takeId only numbers; the caller files the pointer separately and must unfile it before
 * deleting, since a lookup returns whatever is stored.
 */
#include "battle/components/ObjectRegistry.h"

#include "battle/components/Component.h"
#include "battle/objects/GameObject.h"

namespace kv {

int32_t ObjectRegistry::takeId(int32_t requested)
{
    if (requested != 0) {
        // With the counter at 5, a request for 9 returns 9 and the next free id becomes 10; a
        // request for 3 returns 3 and leaves the counter at 5.
        if (static_cast<uint32_t>(requested) >= m_nextId) {
            m_nextId = static_cast<uint32_t>(requested) + 1u;
        }
        return requested;
    }
    return static_cast<int32_t>(m_nextId++);
}

void ObjectRegistry::registerComponent(int32_t id, Component* component)
{
    m_components[id] = component;
}

void ObjectRegistry::unregisterComponent(const Component* component)
{
    const auto it = m_components.find(component->getId());
    // Filing under a used id replaces the entry, so the pointer is compared as well; otherwise
    // removing the old component would drop its successor.
    if (it != m_components.end() && it->second == component) {
        m_components.erase(it);
    }
}

Component* ObjectRegistry::findComponent(int32_t id) const
{
    const auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : it->second;
}

void ObjectRegistry::registerObject(int32_t id, GameObject* object)
{
    m_objects[id] = object;
}

void ObjectRegistry::unregisterObject(const GameObject* object)
{
    const auto it = m_objects.find(object->id);
    if (it != m_objects.end() && it->second == object) {
        m_objects.erase(it);
    }
}

GameObject* ObjectRegistry::findObject(int32_t id) const
{
    const auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second;
}

} // namespace kv
