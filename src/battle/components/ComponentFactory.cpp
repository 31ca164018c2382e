/*
 * Creates and destroys components in step with their registry entry, and maps type ids to
 * categories; creation files the component last, while destruction unfiles it first, then releases
 * the links aimed at it and deletes it.
 */
#include "battle/components/ComponentFactory.h"

#include "battle/components/Component.h"
#include "battle/components/ObjectRegistry.h"
#include "battle/world/GameWorld.h"

namespace kv {

int componentCategory(int type)
{
    static constexpr int8_t kCategories[Component::TYPE_COUNT] = {
        0, 0, 1, 2, 2, 2, 2, 3, 4, 3, 5, 3, 6, 5, 5, 3, 5, 5, 5, 5,
        5, 5, 3, 5, 3, 5, 3, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    };
    if (type < 0 || type >= Component::TYPE_COUNT) {
        return -1;
    }
    return kCategories[type];
}

Component* createComponent(ObjectRegistry& registry, GameObject* owner, int type, int32_t requestedId,
                           bool withDefaults)
{
    if (type < 0 || type >= Component::TYPE_COUNT) {
        return nullptr;
    }
    Component* component = constructComponent(type, owner, withDefaults);
    if (component == nullptr) {
        return nullptr;
    }
    // The id must be set before filing, because unregisterComponent later finds the entry through
    // the component's own id.
    component->setId(registry.takeId(requestedId));
    registry.registerComponent(component->getId(), component);
    return component;
}

void destroyComponent(ObjectRegistry& registry, GameWorld* world, Component* component)
{
    if (component == nullptr) {
        return;
    }
    registry.unregisterComponent(component);
    // Has to run before the delete, or a link record could keep a target that no longer exists.
    if (world != nullptr) {
        world->signals().releaseTarget(world, component);
    }
    delete component;
}

} // namespace kv
