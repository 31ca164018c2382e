/*
 * Creates, frees and links objects so that the registry, the caller's list and the transforms
 * agree. An object is created, optionally attached to a parent, and finally freed.
 */
#include "battle/objects/GameObjectFactory.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/ObjectRegistry.h"
#include "battle/objects/GameObject.h"

namespace kv {

GameObject* createGameObject(ObjectRegistry& registry, std::vector<GameObject*>& list, int32_t resourceIndex,
                             const ObjectTransform& transform, int32_t id)
{
    GameObject* object = new GameObject();
    object->id = registry.takeId(id);
    registry.registerObject(object->id, object);
    object->resourceIndex = resourceIndex;
    // All three transforms start equal, so the first blended frame shows no jump.
    object->initialTransform = transform;
    object->transform = transform;
    object->previousTransform = transform;
    object->fixedScale = b2Fixed::fromRaw(fixed(transform.scale[0]));
    list.push_back(object);
    return object;
}

void freeGameObject(ObjectRegistry& registry, GameWorld* world, GameObject* object)
{
    // Components are released while the object is still registered, and the object is deleted
    // last.
    object->destroy(world, &registry, 1);
    registry.unregisterObject(object);
    delete object;
}

void attachChildObject(GameObject* child, GameObject* parent)
{
    child->root = parent;
    child->levelFlags |= GameObject::LEVEL_HEAD;
    child->flags |= GameObject::FLAG_MATRIX_DIRTY;
    const ObjectTransform p = parent->initialTransform;
    // The parent's matrix comes first because the child's is multiplied onto it; alpha 1 uses the
    // given pose without blending.
    parent->computeRenderMatrix(p.position, p.rotation, p.scale, 1.0f);
    child->computeChildRenderMatrix(1.0f);
}

} // namespace kv
