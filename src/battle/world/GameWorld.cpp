#include "battle/world/GameWorld.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/components/ComponentFactory.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/GameObjectFactory.h"
#include "battle/world/TimedEffectSink.h"

namespace kv {

GameWorld::GameWorld() = default;

GameWorld::~GameWorld()
{
    shutdown();
}

void GameWorld::init(const ResourceSource* resources, bool withGroundBody, WorldMatch* match)
{
    m_match = match;
    m_physics.setResources(resources);
    m_physics.init(this, match);
    if (withGroundBody) {
        m_physics.createGroundBody();
    }
    m_objects.reserve(128);
}

void GameWorld::shutdown()
{
    flushRemovals();
    for (GameObject* object : m_objects) {
        freeGameObject(m_registry, this, object);
    }
    m_objects.clear();
    m_physics.deinit();
    m_signals.shutdown();
}

GameObject* GameWorld::createObject(std::vector<GameObject*>& list, int32_t resourceIndex,
                                    const ObjectTransform& transform, bool withVisual, int32_t id)
{
    GameObject* object = createGameObject(m_registry, list, resourceIndex, transform, id);
    if (withVisual) {
        object->addComponent(createComponent(m_registry, object, 2, 0, true));
    }
    return object;
}

GameObject* GameWorld::findObject(const std::string& name) const
{
    for (GameObject* object : m_objects) {
        if (object->name == name) {
            return object;
        }
    }
    return nullptr;
}

void GameWorld::attachChild(GameObject* child, GameObject* parent)
{
    attachChildObject(child, parent);
}

void GameWorld::resetPhysics()
{
    for (GameObject* object : m_objects) {
        if (object->physical != nullptr) {
            object->stop();
            object->resetData(this);
        }
    }
    for (GameObject* object : m_objects) {
        object->createJoints(this);
    }
    for (GameObject* object : m_objects) {
        if (object->physical == nullptr) {
            object->stop();
            object->resetData(this);
        }
    }
    for (GameObject* object : m_objects) {
        if (object->physical != nullptr) {
            CompPhysical* physical = static_cast<CompPhysical*>(object->physical);
            physical->applyPlacementOffset();
            physical->syncVisualRotation();
        }
    }
    for (GameObject* object : m_objects) {
        if ((object->levelFlags & GameObject::LEVEL_HEAD) != 0) {
            object->createPhysics(this);
        }
    }
}

void GameWorld::destroyObject(GameObject* object)
{
    for (GameObject* queued : m_removals) {
        if (queued == object) {
            return;
        }
    }
    object->root = object;
    object->levelFlags &= static_cast<uint16_t>(~GameObject::LEVEL_HEAD);
    object->flags |= GameObject::FLAG_MATRIX_DIRTY;
    object->destroy(this, &m_registry, 0);
    m_removals.push_back(object);
}

void GameWorld::flushRemovals()
{
    for (GameObject* object : m_removals) {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (m_objects[i] == object) {
                m_objects[i] = m_objects.back();
                m_objects.pop_back();
                break;
            }
        }
        freeGameObject(m_registry, this, object);
    }
    m_removals.clear();
}

void GameWorld::notifyObjectAdded(GameObject* object)
{
    listener().onObjectAdded(this, object);
}

} // namespace kv

namespace kv {

int GameWorld::addTimedEffect(GameObject* object, bool suspend, int32_t duration)
{
    return m_timedEffects != nullptr ? m_timedEffects->addTimedEffect(object, suspend, duration) : 0;
}

} // namespace kv
