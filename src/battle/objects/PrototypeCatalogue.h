#pragma once

#include "battle/components/ObjectRegistry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class GameObject;
class ResourceSource;

// The unit and item prototypes every spawned unit is copied from, read from
// the prototype file and filed by the number in their names.
class PrototypeCatalogue {
public:
    static constexpr int UNIT_SLOTS = 100;
    static constexpr int ITEM_SLOTS = 16;

    PrototypeCatalogue();
    ~PrototypeCatalogue();
    PrototypeCatalogue(const PrototypeCatalogue&) = delete;
    PrototypeCatalogue& operator=(const PrototypeCatalogue&) = delete;

    // Reads the file (dropping what an earlier load filed) and files the
    // objects; a level-reader code, nothing kept on failure.
    int load(const uint8_t* data, size_t length, const ResourceSource* resources);
    // "/world/level/assets.bin" from the content pack (slot 4).
    int loadFromPack(const ResourceSource* resources);
    void release();

    GameObject* unitPrototype(int unitType) const;
    GameObject* itemPrototype(int item) const;
    int unitPrototypeCount() const { return m_unitPrototypeCount; }
    const std::vector<GameObject*>& objects() const { return m_objects; }
    ObjectRegistry& registry() { return m_registry; }

private:
    GameObject* m_unitPrototypes[UNIT_SLOTS] = {};
    GameObject* m_itemPrototypes[ITEM_SLOTS] = {};
    std::vector<GameObject*> m_objects;
    int m_unitPrototypeCount = 0;
    ObjectRegistry m_registry;
};

// The process-wide catalogue.
PrototypeCatalogue& prototypeCatalogue();

} // namespace kv
