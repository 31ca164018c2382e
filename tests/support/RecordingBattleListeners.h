#pragma once

// Listeners that write down what the battle told them, for tests.

#include "battle/components/CompPhysical.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorldListener.h"

#include <string>
#include <vector>

namespace battletest {

class RecordingWorldListener : public kv::GameWorldListener {
public:
    void onObjectAdded(kv::GameWorld*, kv::GameObject* object) override { added.push_back(object->name); }
    void onObjectRemoved(kv::GameWorld*, kv::GameObject* object) override { removed.push_back(object->name); }

    std::vector<std::string> added;
    std::vector<std::string> removed;
};

// Records each level object's name and whether its body existed yet.
class RecordingLevelListener : public kv::LevelObjectListener {
public:
    void onLevelObject(kv::GameObject* object) override
    {
        const auto* physical = static_cast<const kv::CompPhysical*>(object->physical);
        seen.push_back(object->name);
        hadBody.push_back(physical != nullptr && physical->getBody() != nullptr);
    }

    std::vector<std::string> seen;
    std::vector<bool> hadBody;
};

} // namespace battletest
