/*
 * Rebuilds game objects from a binary level or prototype file. After a header the data is a run of
 * tagged chunks, and readChunks hands each known tag to its reader until a zero tag. The readers
 * share one Reader, which holds the cursor, the file version, the target list and the id base. The
 * links and parents chunks carry no object ids of their own and match objects by position in the
 * list, so they must follow the objects chunk. A failure travels up as a result code, and rollBack
 * then frees the objects added since the start.
 */
#include "battle/files/LevelReader.h"

#include "battle/components/Component.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/JointCommon.h"
#include "battle/components/ObjectRegistry.h"
#include "battle/files/LevelFields.h"
#include "battle/files/LevelStream.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/GameObjectFactory.h"
#include "battle/world/GameWorld.h"
#include "battle/world/LevelSettings.h"
#include "battle/world/ResourceSource.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ShapeOutline.h"

#include <cstring>
#include <memory>

namespace kv {

namespace {

// Smallest encodings, to refuse counts that the bytes left cannot hold.
constexpr size_t kMinObjectRecord = 4 + 4 + 4 + 40 + 1 + 4;
// An id and a type; a component may have no fields after them.
constexpr size_t kMinComponentRecord = 8;

// The state of one read. Objects before index first were in the list already and are left alone by
// the loops and by rollBack.
struct Reader {
    Reader(LevelStream& stream, ObjectRegistry& reg, GameWorld* w, std::vector<GameObject*>& objects)
        : in(stream), registry(reg), world(w), list(objects)
    {
    }

    LevelStream& in;
    uint32_t version = 0;
    ObjectRegistry& registry;
    GameWorld* world = nullptr;
    std::vector<GameObject*>& list;
    size_t first = 0;
    int32_t base = 0;
    const ResourceSource* resources = nullptr;
    LevelObjectListener* challenge = nullptr;
    LevelSettings settings;
    bool settingsRead = false;

    int32_t id(int32_t relative) const
    {
        // File ids are relative: with base 41, stored id 3 becomes 44. The sum is done unsigned so
        // that a wild id wraps instead of overflowing a signed integer.
        return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(relative));
    }
};

int failure(const LevelStream& in, int otherwise)
{
    return in.failed() ? LEVEL_TRUNCATED : otherwise;
}

// Walks the type's field table and reads each field that exists in the file's version. A value the
// component has no place for is still read, since skipping it would shift everything after it.
// Reads past the end give zeros, so the loop runs on and the sticky flag is checked once at the
// end.
int readFields(Reader& r, Component* c, int type)
{
    int count = 0;
    const LevelField* fields = levelFields(type, count);
    for (int i = 0; i < count; ++i) {
        const LevelField& f = fields[i];
        if (f.fromVersion > r.version) {
            continue;
        }
        if (f.word >= 0) {
            c->setSavedWord(f.word, r.in.readU32());
        } else if (f.word == LevelField::POSE_KIND) {
            const uint32_t w = r.in.readU32();
            c->setSavedWord(1, w);
            // Before version 32 one stored word served both saved words, so it is copied to the
            // second.
            if (r.version < 32) {
                c->setSavedWord(10, w);
            }
        } else if (f.word == LevelField::PLACEMENT_OFFSET) {
            float offset[3];
            for (float& v : offset) {
                v = r.in.readFloat();
            }
            if (c->getType() == CompPhysical::TYPE) {
                std::memcpy(static_cast<CompPhysical*>(c)->placementOffset(), offset, sizeof(offset));
            }
        } else if (f.word == LevelField::ANCHOR) {
            const float x = r.in.readFloat();
            const float y = r.in.readFloat();
            if (JointCommon* joint = dynamic_cast<JointCommon*>(c)) {
                joint->setAnchorOffset(x, y, 0.0f);
            }
        } else if (f.word == LevelField::OUTLINE) {
            const int32_t n = r.in.readI32();
            // A pair is two floats, 8 bytes, so a count of 10 needs 80 bytes left. This bounds the
            // loop before it starts.
            if (!r.in.fits(n, 8)) {
                return failure(r.in, LEVEL_BAD_COUNT);
            }
            ShapeOutline* outline = c->getOutline();
            for (int32_t k = 0; k < n; ++k) {
                const float x = r.in.readFloat();
                const float y = r.in.readFloat();
                // Room for 16; pairs beyond are read and dropped.
                if (outline != nullptr) {
                    outline->append(x, y);
                }
            }
        }
    }
    return r.in.failed() ? LEVEL_TRUNCATED : LEVEL_OK;
}

int readComponentList(Reader& r, GameObject* object)
{
    const int32_t count = r.in.readI32();
    if (!r.in.fits(count, kMinComponentRecord)) {
        return failure(r.in, LEVEL_BAD_COUNT);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t relative = r.in.readI32();
        const int32_t type = r.in.readI32();
        // Tested before the type is used: a failed read gives type 0, which would pass the range
        // check and create a component.
        if (r.in.failed()) {
            return LEVEL_TRUNCATED;
        }
        if (type < 0 || type >= Component::TYPE_COUNT) {
            return LEVEL_BAD_TYPE;
        }
        Component* c = createComponent(r.registry, object, type, r.id(relative), true);
        const int result = readFields(r, c, type);
        // A tenth component (or one read short) goes back through the factory.
        if (result != LEVEL_OK || !object->addComponent(c)) {
            // rollBack works from the object list and this component was not attached to an
            // object, so it has to be released here. A refused component that was read in full is
            // dropped and reading goes on.
            destroyComponent(r.registry, r.world, c);
        }
        if (result != LEVEL_OK) {
            return result;
        }
    }
    return LEVEL_OK;
}

// Works in two passes. The first reads all records and creates the objects with their components;
// the second, for a world only, shows each object to the listener, creates its physics and
// announces it. A bad record therefore ends the read before this chunk has created any physics.
int readObjectRecords(Reader& r)
{
    const int32_t count = r.in.readI32();
    if (!r.in.fits(count, kMinObjectRecord)) {
        return failure(r.in, LEVEL_BAD_COUNT);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t relative = r.in.readI32();
        std::string name;
        if (r.version >= 2) {
            const int32_t n = r.in.readI32();
            if (n > 0) {
                // Checked before the resize, so a corrupt length cannot ask for a huge allocation.
                if (!r.in.fits(n, 1)) {
                    return failure(r.in, LEVEL_BAD_COUNT);
                }
                name.resize(static_cast<size_t>(n));
                // The whole name is consumed before it is cut: a 300-byte name moves the cursor by
                // 300 although 255 are kept.
                r.in.readBytes(name.data(), name.size());
                // Snapshot records carry at most 255 bytes of a name.
                if (name.size() > LEVEL_NAME_MAX) {
                    name.resize(LEVEL_NAME_MAX);
                }
            }
        }
        const uint32_t hash = r.in.readU32();
        const int32_t tag = r.in.readI32();
        ObjectTransform t;
        for (float& v : t.position) {
            v = r.in.readFloat();
        }
        for (float& v : t.rotation) {
            v = r.in.readFloat();
        }
        for (float& v : t.scale) {
            v = r.in.readFloat();
        }
        // The flags grew from one byte to two in version 40.
        const uint16_t levelFlags = r.version < 40 ? r.in.readU8() : r.in.readU16();
        // One check covers all the reads of the record, so no object is built from the zeros of a
        // failed read.
        if (r.in.failed()) {
            return LEVEL_TRUNCATED;
        }
        const int32_t resourceIndex = r.resources != nullptr ? r.resources->findByHash(hash) : 0;
        GameObject* object = createGameObject(r.registry, r.list, resourceIndex, t, r.id(relative));
        object->tag = tag;
        object->name = name;
        object->levelFlags = levelFlags;
        const int unit = numberAfterPrefix(name, "UNIT");
        // "UNIT07" gives type 7, while "UNIT123" gives 123 and leaves the type as it was, as does
        // a name without the prefix.
        if (unit >= 0 && unit <= 99) {
            object->unitType = static_cast<int8_t>(unit);
        }
        const int result = readComponentList(r, object);
        if (result != LEVEL_OK) {
            return result;
        }
    }
    if (r.world != nullptr) {
        for (size_t i = r.first; i < r.list.size(); ++i) {
            GameObject* object = r.list[i];
            if (r.challenge != nullptr) {
                r.challenge->onLevelObject(object);
            }
            object->createPhysics(r.world);
            r.world->notifyObjectAdded(object);
        }
    }
    return LEVEL_OK;
}

// Follows the objects in list order and each one's components in their order, with a link count
// for each component. Nothing in the data names the owner, so the order has to match that of the
// objects chunk.
int readComponentLinks(Reader& r)
{
    r.in.readU32();
    for (size_t i = r.first; i < r.list.size(); ++i) {
        GameObject* object = r.list[i];
        r.in.readU32();
        for (Component* c : object->components) {
            const int32_t n = r.in.readI32();
            // A link is three words, 12 bytes.
            if (!r.in.fits(n, 12)) {
                return failure(r.in, LEVEL_BAD_COUNT);
            }
            for (int32_t j = 0; j < n; ++j) {
                r.in.readI32();  // value a is not used
                const int32_t b = r.in.readI32();
                const int32_t target = r.in.readI32();
                if (r.in.failed()) {
                    return LEVEL_TRUNCATED;
                }
                // An id of 0 means no link. The slot number j still counts it, so with an empty
                // second entry the third still lands in slot 2.
                if (r.id(target) == 0) {
                    continue;
                }
                if (Component* linked = r.registry.findComponent(r.id(target))) {
                    // The target is looked up in the registry, so it may be an object's component
                    // created later in the list than this one.
                    c->setLink(r.world, j, linked, b != 0);
                }
            }
        }
    }
    if (r.in.failed()) {
        return LEVEL_TRUNCATED;
    }
    if (r.world != nullptr) {
        r.world->resetPhysics();
    }
    return LEVEL_OK;
}

// One word for each object in list order, 0 for no parent. Entries beyond the end of the list are
// read and ignored.
int readParentLinks(Reader& r)
{
    const int32_t count = r.in.readI32();
    if (!r.in.fits(count, 4)) {
        return failure(r.in, LEVEL_BAD_COUNT);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t parent = r.in.readI32();
        const size_t at = r.first + static_cast<size_t>(i);
        if (parent == 0 || at >= r.list.size()) {
            continue;
        }
        GameObject* child = r.list[at];
        GameObject* found = r.registry.findObject(r.id(parent));
        // A parent that is not found, or is the object itself, leaves the object unattached and at
        // the origin with the identity rotation.
        if (found != nullptr && found != child) {
            attachChildObject(child, found);
        } else {
            // Only position and rotation go; the scale stays.
            ObjectTransform& t = child->initialTransform;
            t.position[0] = t.position[1] = t.position[2] = 0.0f;
            t.rotation[0] = t.rotation[1] = t.rotation[2] = 0.0f;
            t.rotation[3] = 1.0f;
        }
    }
    return r.in.failed() ? LEVEL_TRUNCATED : LEVEL_OK;
}

// Fills the Reader's copy of the settings; readLevel decides whether the world gets it. The arrays
// give the file order of the words. Version 50 stores 13 words, version 51 adds 8 and version 55
// one more, placed before those 8. Words an older file lacks keep the value the copy started with.
int readWorldSettings(Reader& r)
{
    LevelSettings& s = r.settings;
    static constexpr int kAlways[] = {0, 1, 2, 3, 4, 5, 6, 20, 21, 22, 23, 24, 28};
    for (int w : kAlways) {
        s.words[w] = r.in.readU32();
    }
    if (r.version >= 55) {
        s.words[29] = r.in.readU32();
    }
    if (r.version >= 51) {
        static constexpr int kLate[] = {27, 10, 11, 12, 13, 7, 8, 9};
        for (int w : kLate) {
            s.words[w] = r.in.readU32();
        }
    } else {
        // Words 3 to 6 were read above, which the cursor needs, but in older files these fixed
        // bounds replace them.
        s.setFloat(3, -16.0f);
        s.setFloat(4, 256.0f);
        s.setFloat(5, 16.0f);
        s.setFloat(6, -256.0f);
    }
    r.settingsRead = true;
    return r.in.failed() ? LEVEL_TRUNCATED : LEVEL_OK;
}

// Group contents are not kept; the chunk is walked only to bring the cursor to the next tag. A
// member count of zero or less has no words after it.
int skipGroups(Reader& r)
{
    const int32_t groups = r.in.readI32();
    if (!r.in.fits(groups, 4)) {
        return failure(r.in, LEVEL_BAD_COUNT);
    }
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t members = r.in.readI32();
        if (members > 0) {
            if (!r.in.fits(members, 4)) {
                return failure(r.in, LEVEL_BAD_COUNT);
            }
            r.in.skip(static_cast<size_t>(members) * 4);
        }
    }
    return r.in.failed() ? LEVEL_TRUNCATED : LEVEL_OK;
}

int readChunks(Reader& r)
{
    // The version must be known before any chunk, as the field layouts depend on it. It is the
    // first word of the header, and the remaining 12 bytes are passed over.
    r.version = r.in.readU32();
    if (!r.in.skip(LEVEL_HEADER_SIZE - 4)) {
        return LEVEL_TRUNCATED;
    }
    for (;;) {
        if (r.in.remaining() < 4) {
            return LEVEL_NO_END;
        }
        const uint32_t tag = r.in.readU32();
        int result = LEVEL_OK;
        switch (tag) {
        case 0:
            // The zero tag ends the read, and bytes after it are not looked at.
            return LEVEL_OK;
        case LEVEL_TAG_OBJS:
            result = readObjectRecords(r);
            break;
        case LEVEL_TAG_COMP:
            result = readComponentLinks(r);
            break;
        case LEVEL_TAG_PARE:
            result = readParentLinks(r);
            break;
        case LEVEL_TAG_SETS:
            result = readWorldSettings(r);
            break;
        case LEVEL_TAG_GROP:
            result = skipGroups(r);
            break;
        default:
            break;  // not a chunk: the next word is read as a tag
        }
        if (result != LEVEL_OK) {
            return result;
        }
    }
}

// Undoes a failed read: frees the added objects from last to first, each taken off the list before
// it is freed, then puts the id counter back so that the next read numbers from the same place.
void rollBack(Reader& r, uint32_t nextId)
{
    while (r.list.size() > r.first) {
        GameObject* object = r.list.back();
        r.list.pop_back();
        freeGameObject(r.registry, r.world, object);
    }
    r.registry.setNextId(nextId);
}

} // namespace

int numberAfterPrefix(const std::string& name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (name.size() < n || name.compare(0, n, prefix) != 0) {
        return -1;
    }
    int value = 0;
    // At most four digits are taken, so the value stays at or below 9999: "UNIT12345" gives 1234.
    // The first other character ends the number, so "ITEM7a5" gives 7.
    for (size_t i = n; i < name.size() && i < n + 4; ++i) {
        const char ch = name[i];
        if (ch < '0' || ch > '9') {
            break;
        }
        value = value * 10 + (ch - '0');
    }
    return value;
}

int readLevel(GameWorld& world, const uint8_t* bytes, size_t length, LevelObjectListener* challenge)
{
    LevelStream in(bytes, length);
    const size_t first = world.objects().size();
    const uint32_t nextId = world.registry().nextId();
    Reader r(in, world.registry(), &world, world.objects());
    r.first = first;
    // In an empty world the ids stay as stored in the file. A further file, such as towers added
    // to a level, is shifted by the next free id so that it does not collide with what is there.
    r.base = first > 0 ? static_cast<int32_t>(nextId) : 0;
    r.resources = world.physics().resources();
    r.challenge = challenge;
    // Starting from the world's settings lets words absent from the file keep their current value.
    r.settings = world.settings();

    world.setFlags(world.flags() | GameWorld::FLAG_LOADING);
    const int result = readChunks(r);
    // Cleared before the result is looked at, so the flag goes on success and failure alike, and
    // rollBack runs without it.
    world.setFlags(world.flags() & ~GameWorld::FLAG_LOADING);
    if (result != LEVEL_OK) {
        rollBack(r, nextId);
        return result;
    }
    // Settings are applied last, after a complete read, and a world with locked settings keeps its
    // own.
    if (r.settingsRead && (world.flags() & GameWorld::FLAG_SETTINGS_LOCKED) == 0) {
        world.settings() = r.settings;
    }
    return LEVEL_OK;
}

int readPrototypes(ObjectRegistry& registry, std::vector<GameObject*>& list, const uint8_t* bytes, size_t length,
                   const ResourceSource* resources)
{
    LevelStream in(bytes, length);
    const uint32_t nextId = registry.nextId();
    // Without a world, no physics is created and no listener is called. A settings chunk is read
    // into the Reader and goes away with it.
    Reader r(in, registry, nullptr, list);
    r.first = list.size();
    r.base = static_cast<int32_t>(nextId);
    r.resources = resources;
    const int result = readChunks(r);
    if (result != LEVEL_OK) {
        rollBack(r, nextId);
    }
    return result;
}

int readLevelResource(const char* name, int slot, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint32_t length = 0;
    std::string error;
    const std::unique_ptr<uint8_t[]> data(f::ResourcePack::readWhole(name, slot, 0, length, error));
    if (data == nullptr) {
        // No data and no message means the resource does not exist; a message means it was there
        // but could not be read.
        return error.empty() ? LEVEL_NOT_FOUND : LEVEL_TRUNCATED;
    }
    bytes.assign(data.get(), data.get() + length);
    return LEVEL_OK;
}

int loadLevelFile(GameWorld& world, const char* name)
{
    const std::string path = std::string("/level/") + (name != nullptr ? name : "");
    std::vector<uint8_t> bytes;
    const int result = readLevelResource(path.c_str(), 0, bytes);
    return result != LEVEL_OK ? result : readLevel(world, bytes.data(), bytes.size(), nullptr);
}

std::string levelFileName(int level)
{
    // Level 7 gives "level7.bin", and 11 and 25 both give "level11.bin".
    return "/world/level/level" + std::to_string(level > 10 ? 11 : level) + ".bin";
}

} // namespace kv
