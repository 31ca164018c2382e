#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class GameObject;
class GameWorld;
class ObjectRegistry;
class ResourceSource;

// The challenge's hook that sees each level object before its physics exists.
class LevelObjectListener {
public:
    virtual ~LevelObjectListener() = default;
    virtual void onLevelObject(GameObject* object) = 0;
};

// Results of reading a level or prototype file. On any failure everything
// the read created is released again and the world's settings are untouched.
enum LevelReadResult : int {
    LEVEL_OK = 0,
    LEVEL_TRUNCATED = 1,       // a field or chunk runs past the end
    LEVEL_BAD_COUNT = 2,       // a count is negative or larger than the bytes left
    LEVEL_BAD_TYPE = 3,        // a component type id outside 0..37
    LEVEL_NO_END = 4,          // the data ends without the end tag
    LEVEL_NOT_FOUND = 5,       // no such resource
};

// Chunk tags as little-endian words.
constexpr uint32_t LEVEL_TAG_OBJS = 0x4F424A53;
constexpr uint32_t LEVEL_TAG_COMP = 0x434F4D50;
constexpr uint32_t LEVEL_TAG_PARE = 0x50415245;
constexpr uint32_t LEVEL_TAG_SETS = 0x53455453;
constexpr uint32_t LEVEL_TAG_GROP = 0x47524F50;
constexpr size_t LEVEL_HEADER_SIZE = 16;
constexpr size_t LEVEL_NAME_MAX = 255;

// A level or towers file into the world (whose physics must exist).
int readLevel(GameWorld& world, const uint8_t* bytes, size_t length, LevelObjectListener* challenge);
// The prototype file into a separate list: no world, no physics.
int readPrototypes(ObjectRegistry& registry, std::vector<GameObject*>& list, const uint8_t* bytes, size_t length,
                   const ResourceSource* resources);
// A whole level-type resource of a pack slot: LEVEL_NOT_FOUND when absent
// or empty, LEVEL_TRUNCATED when it cannot be read whole.
int readLevelResource(const char* name, int slot, std::vector<uint8_t>& bytes);
// "/level/" + name from pack slot 0; LEVEL_NOT_FOUND when absent.
int loadLevelFile(GameWorld& world, const char* name);
// "/world/level/level" + number + ".bin", numbers above 10 giving 11.
std::string levelFileName(int level);
// The number after a prefix such as "UNIT" or "ITEM": the decimal digits
// among the next four characters (none read as 0); -1 without the prefix.
int numberAfterPrefix(const std::string& name, const char* prefix);

} // namespace kv
