#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

class ResourceGroup;
class ResourceLayer;
class ResourceObject;

// The catalogue of drawable world resources, read once from
// "/world/resources0.json": layers of texture groups of named objects, and
// one flat table of ResourceObject entries in layer, group, object order
// (invalid objects included), whose indices level files refer to.
// Process-wide. init(), shutdown() and unloadOnDemand() belong to the main
// thread; battles on other threads (the local server's) call get() and read
// the outlines, which stay in place once read.
//
// A group entry {"Include": "name.json"} takes the group from another
// document, named relative to the folder of the including one; names that
// are absolute or climb with ".." are refused and leave the group empty.
class Resources {
public:
    static constexpr const char* DEFAULT_FILE = "/world/resources0.json";

    // Parses the definitions (after dropping any catalogue held) and loads
    // every object that is not on demand. A missing document leaves the
    // catalogue empty; false then.
    static bool init(const char* fileName);
    // Releases every texture and model and empties the catalogue.
    static void shutdown();

    // The object at index, loaded first when it is on demand and not yet
    // loaded, and its texture and meshes uploaded when a load before the
    // graphics (or on another thread) left them behind; null for an index
    // outside the table.
    static ResourceObject* get(int32_t index);
    static ResourceObject* load(int32_t index);
    // Index of the first object with that exact name / name hash. 0 when
    // none, as callers expect (index 0 is also a real object): found tells
    // the two apart.
    static int32_t findByName(const char* name, bool* found = nullptr);
    static int32_t findByHash(uint32_t hash, bool* found = nullptr);
    // Groups of the first layer of that name, else of the first layer; null
    // when the catalogue has no layer.
    static const std::vector<ResourceGroup>* findLayerGroups(const char* layerName);
    // After a battle: textures, meshes and skins of loaded on-demand objects
    // go; their outlines stay until shutdown().
    static void unloadOnDemand();
    // Once the graphics backend exists, on its thread: every loaded object's
    // texture and meshes that a load without it kept on the CPU.
    static void uploadLoaded();

    static int32_t getCount();
    static int32_t getValidCount();
    static const std::vector<ResourceLayer>& getLayers();

    // A definition document from pack slot 0, else the bundle's native copy.
    static bool readDocument(const std::string& name, Json::Value& root);
    // The document an Include names, from the including document's name;
    // false for a name that is empty, absolute, has a backslash or a ".."
    // part.
    static bool resolveInclude(const std::string& including, const std::string& name, std::string& out);
};

} // namespace kv
