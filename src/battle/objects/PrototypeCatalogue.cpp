/*
 * Keeps one set of prototype objects, owned by the object list, with the unit and item slots
 * pointing into it. Loading first releases the old set, then reads the objects and files them by
 * the number in their names; lookups return null for an empty slot or a number out of range. A
 * pointer handed out becomes invalid at the next load or release.
 */
#include "battle/objects/PrototypeCatalogue.h"

#include "battle/components/Component.h"
#include "battle/components/ComponentFactory.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"

namespace kv {

PrototypeCatalogue::PrototypeCatalogue()
{
    m_objects.reserve(100);
}

PrototypeCatalogue::~PrototypeCatalogue()
{
    release();
}

int PrototypeCatalogue::load(const uint8_t* data, size_t length, const ResourceSource* resources)
{
    // A new content pack replaces the prototypes instead of piling them up.
    release();
    const int result = readPrototypes(m_registry, m_objects, data, length, resources);
    // On a failed read the slots stay empty, since release has cleared them and no filing is done.
    if (result != LEVEL_OK) {
        return result;
    }
    for (GameObject* object : m_objects) {
        // Both prefixes have four letters, so a shorter name cannot match.
        if (object->name.size() <= 3) {
            continue;
        }
        const int unit = numberAfterPrefix(object->name, "UNIT");
        if (unit >= 0 && unit < UNIT_SLOTS) {
            object->unitType = static_cast<int8_t>(unit);
            object->resetData(nullptr);
            // A repeated number replaces the earlier object in its slot; both stay in the list,
            // which frees them.
            m_unitPrototypes[unit] = object;
            ++m_unitPrototypeCount;
            continue;
        }
        const int item = numberAfterPrefix(object->name, "ITEM");
        if (item >= 0 && item < ITEM_SLOTS) {
            m_itemPrototypes[item] = object;
        }
    }
    return LEVEL_OK;
}

int PrototypeCatalogue::loadFromPack(const ResourceSource* resources)
{
    std::vector<uint8_t> bytes;
    const int result = readLevelResource("/world/level/assets.bin", 4, bytes);
    return result != LEVEL_OK ? result : load(bytes.data(), bytes.size(), resources);
}

void PrototypeCatalogue::release()
{
    for (GameObject* object : m_objects) {
        for (Component* c : object->components) {
            c->destroyPhysics(nullptr);
            destroyComponent(m_registry, nullptr, c);
        }
        // The components are already gone, so the list and pointers are emptied before destroy
        // runs. It then finds nothing to release and no visual to report.
        object->components.clear();
        object->physical = nullptr;
        object->visual = nullptr;
        object->unitAnimation = nullptr;
        object->destroy(nullptr, &m_registry, 0);
        m_registry.unregisterObject(object);
        delete object;
    }
    m_objects.clear();
    for (GameObject*& slot : m_unitPrototypes) {
        slot = nullptr;
    }
    for (GameObject*& slot : m_itemPrototypes) {
        slot = nullptr;
    }
    m_unitPrototypeCount = 0;
}

GameObject* PrototypeCatalogue::unitPrototype(int unitType) const
{
    return unitType >= 0 && unitType < UNIT_SLOTS ? m_unitPrototypes[unitType] : nullptr;
}

GameObject* PrototypeCatalogue::itemPrototype(int item) const
{
    return item >= 0 && item < ITEM_SLOTS ? m_itemPrototypes[item] : nullptr;
}

PrototypeCatalogue& prototypeCatalogue()
{
    // Built at the first call and shared from then on; its destructor releases the prototypes at
    // program exit.
    static PrototypeCatalogue catalogue;
    return catalogue;
}

} // namespace kv
