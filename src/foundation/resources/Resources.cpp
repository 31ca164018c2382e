/*
 * Builds the resource catalogue from JSON and keeps it in the globals below. init() parses layers,
 * groups and objects into g_layers, then flattens them into g_table, whose indices are the ones
 * callers use, and loads what is not on demand. get() makes up for work put off: the model of an
 * on-demand object, and uploads that had to wait for the graphics. unloadOnDemand() undoes such
 * loads but keeps the outlines, while shutdown() drops everything. Loads, uploads and unloads made
 * after init() share g_onDemandLock.
 */
#include "foundation/resources/Resources.h"

#include "foundation/models/ResourceGraphics.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ParseJson.h"
#include "foundation/resources/ResourceLayer.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"

#include <json/json.h>

#include <cmath>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace kv {

namespace {

// Groups and entries get pointers into these vectors once parsing is over, so nothing may be added
// or moved after buildObjectTable().
std::vector<ResourceLayer> g_layers;
// Held by pointer, so an object's address stays the same when the vector grows.
std::vector<std::unique_ptr<ResourceObject>> g_table;
// Name hashes of the table, kept beside it for the hash scan.
std::vector<uint32_t> g_hashes;
// Counts entries with both a name and a model file; the table also holds the others and can be
// longer.
int32_t g_validCount = 0;
// On-demand models load on first use, which battles on several threads may
// reach together.
std::mutex g_onDemandLock;

void report(const char* text)
{
    f::AppError::instance().addMessage(f::AppError::KindError, text);
}

// Typed members that never throw: a member of another type counts as missing.
// Returns the reference, not a copy: the parent outlives the caller's use.
const Json::Value& memberRef(const Json::Value& object, const char* key)
{
    static const Json::Value null;
    if (!object.isObject()) {
        return null;
    }
    const Json::Value* found = object.find(key, key + std::strlen(key));
    return found != nullptr ? *found : null;
}

// Fractions are cut towards zero, so 2.9 gives 2. A number outside the int range, such as
// 3000000000, gives the fallback, as does a boolean or a string.
int32_t getInt(const Json::Value& object, const char* key, int32_t fallback)
{
    const Json::Value& value = memberRef(object, key);
    if (value.isInt()) {
        return value.asInt();
    }
    if (value.isDouble()) {
        const double d = value.asDouble();
        // Tested before the cast, because converting a double that does not fit an int is
        // undefined.
        if (std::isfinite(d) && d >= INT_MIN && d <= INT_MAX) {
            return static_cast<int32_t>(d);
        }
    }
    return fallback;
}

float getFloat(const Json::Value& object, const char* key)
{
    const Json::Value& value = memberRef(object, key);
    return value.isNumeric() ? value.asFloat() : 0.0f;
}

// The fallback stands in for a missing or non-string member, not for an empty string that is
// present.
std::string getString(const Json::Value& object, const char* key, const std::string& fallback = std::string())
{
    const Json::Value& value = memberRef(object, key);
    return value.isString() ? value.asString() : fallback;
}

// The shared empty array lets callers loop without a test: a missing list simply has no elements.
const Json::Value& getArray(const Json::Value& object, const char* key)
{
    static const Json::Value empty(Json::arrayValue);
    const Json::Value& value = memberRef(object, key);
    return value.isArray() ? value : empty;
}

void parseObjects(ResourceGroup& group, const Json::Value& source)
{
    const Json::Value& objects = getArray(source, "Objects");
    group.m_objects.reserve(objects.size());
    for (Json::ArrayIndex i = 0; i < objects.size(); ++i) {
        const Json::Value& from = objects[i];
        // Added before the checks, so a faulty object still takes its place in the table and the
        // indices after it do not shift.
        ResourceEntry& entry = group.m_objects.emplace_back();
        entry.m_name = getString(from, "Name");
        entry.m_model = getString(from, "Model");
        entry.m_tex = getString(from, "Tex");
        entry.m_isOnDemand = getInt(from, "IsOnDemand", 0);
        entry.m_subType = getInt(from, "SubType", 0);
        if (entry.m_name.empty()) {
            report("[Resource] Object has no name");
        } else if (entry.m_model.empty()) {
            report("[Resource] Group has no file name");
        } else {
            // Only this branch counts; the two reports above leave the entry in the list, and
            // buildObjectTable() then skips loading it.
            ++g_validCount;
        }
    }
}

void parseGroup(ResourceGroup& group, const Json::Value& source, const ResourceLayer& layer)
{
    // The layer's directories apply when the group gives none of its own. This holds for included
    // groups too, which get the including layer's defaults.
    group.m_dirModel = getString(source, "DirModel", layer.m_dirModel);
    group.m_dirTex = getString(source, "DirTex", layer.m_dirTex);
    group.m_name = getString(source, "Name");
    group.m_tex = getString(source, "Tex");
    if (group.m_name.empty()) {
        report("[Resource] Group has no name");
    } else if (group.m_tex.empty()) {
        report("[Resource] Group has no texture");
    } else if (group.m_dirModel.empty() || group.m_dirTex.empty()) {
        report("[Resource] Invalid group model/tex directory");
    } else {
        // Reached only when the group passed the checks. A rejected group stays in its layer
        // without objects and so uses no table indices.
        parseObjects(group, source);
    }
}

void parseGroups(ResourceLayer& layer, const Json::Value& source, const std::string& documentName)
{
    const Json::Value& groups = getArray(source, "Groups");
    layer.m_groups.reserve(groups.size());
    for (Json::ArrayIndex i = 0; i < groups.size(); ++i) {
        const Json::Value& entry = groups[i];
        // Added before the include is resolved, so a refused or unreadable one leaves an empty
        // group in its place.
        ResourceGroup& group = layer.m_groups.emplace_back();
        const Json::Value& include = memberRef(entry, "Include");
        if (!include.isString()) {
            parseGroup(group, entry, layer);
            continue;
        }
        std::string includeName;
        if (!Resources::resolveInclude(documentName, include.asString(), includeName)) {
            report(("[Resource] Include refused: " + include.asString()).c_str());
            continue;
        }
        Json::Value included;
        if (Resources::readDocument(includeName, included)) {
            // parseGroup() does not look at Include, so an included document cannot include
            // another and no cycle can arise.
            parseGroup(group, included, layer);
        }
    }
}

void parseLayer(const Json::Value& source, const std::string& documentName)
{
    ResourceLayer layer;
    layer.m_layer = getInt(source, "Layer", 0);
    layer.m_dirModel = getString(source, "DirModel");
    layer.m_dirTex = getString(source, "DirTex");
    layer.m_name = getString(source, "Name");
    layer.m_defaultZ = getFloat(source, "DefaultZ");
    layer.m_isVisible = getInt(source, "IsVisible", 1);
    if (layer.m_name.empty()) {
        report("[Resource] Layer has no name");
        // The layer is still a local here, so leaving drops it whole: its groups are not parsed
        // and its objects get no indices.
        return;
    }
    parseGroups(layer, source, documentName);
    g_layers.push_back(std::move(layer));
}

void uploadObject(ResourceObject& object)
{
    ResourceGraphics& graphics = ResourceGraphics::get();
    // A texture already held is kept, so a repeated upload does not take a second reference.
    if (object.m_texture == nullptr) {
        const char* texture = object.m_texturePath.c_str();
        const int32_t selector = f::ResourcePack::contains(texture, f::ResourcePack::SlotCompressed) ? 2 : 1;
        object.m_texture = graphics.acquireTexture(texture, selector, 0, 1);
    }
    object.uploadModel();
    // Set whatever acquireTexture() returned, so a texture that was not obtained is not asked for
    // again on later get() calls.
    object.m_uploaded = 1;
}

// The model always (the physics reads its outlines); texture and meshes
// only where the graphics take them now.
void loadObject(ResourceObject& object)
{
    // m_modelRead survives unloadOnDemand(). A second load therefore restores just the drawing
    // part and leaves alone the outlines other threads may be reading.
    if (object.m_modelRead != 0) {
        object.reloadDrawing(object.m_modelPath.c_str());
    } else {
        object.loadModel(object.m_modelPath.c_str());
        object.m_modelRead = 1;
    }
    if (ResourceGraphics::get().canUpload()) {
        uploadObject(object);
    }
    // Set even when the upload was skipped; loaded but not uploaded is the state that get() and
    // uploadLoaded() look for.
    object.m_loaded = 1;
}

void buildObjectTable()
{
    g_table.reserve(static_cast<size_t>(g_validCount) + 16);
    g_hashes.reserve(static_cast<size_t>(g_validCount) + 16);
    for (size_t layerIndex = 0; layerIndex < g_layers.size(); ++layerIndex) {
        ResourceLayer& layer = g_layers[layerIndex];
        for (ResourceGroup& group : layer.m_groups) {
            // The back pointers are set here and not while parsing, because g_layers may have
            // moved its elements as it grew.
            group.m_layer = &layer;
            for (ResourceEntry& entry : group.m_objects) {
                entry.m_group = &group;
                entry.m_tableIndex = static_cast<int32_t>(g_table.size());
                auto object = std::make_unique<ResourceObject>();
                object->m_name = entry.m_name;
                object->m_layerIndex = static_cast<uint8_t>(layerIndex);
                object->m_onDemand = static_cast<uint8_t>(entry.m_isOnDemand);
                object->m_material = 0;
                // The strings are joined as they are, so a slash between directory and file has to
                // be part of one of them.
                object->m_modelPath = group.m_dirModel + entry.m_model;
                // An object without a texture of its own shares the group's.
                object->m_texturePath = group.m_dirTex + (entry.m_tex.empty() ? group.m_tex : entry.m_tex);
                object->m_category = static_cast<uint8_t>(entry.m_category);
                // Objects without a file name have nothing to load.
                if (object->m_onDemand == 0 && !entry.m_name.empty() && !entry.m_model.empty()) {
                    loadObject(*object);
                }
                // Pushed for nameless objects as well, so a position in g_hashes is also the index
                // in g_table.
                g_hashes.push_back(f::murmurHash2(entry.m_name.c_str()));
                g_table.push_back(std::move(object));
            }
        }
    }
}

} // namespace

// From "/world/resources0.json", the name "sub/a.json" gives "/world/sub/a.json". The output is
// written only on success.
bool Resources::resolveInclude(const std::string& including, const std::string& name, std::string& out)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        // Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    const size_t slash = including.rfind('/');
    // An including name without a slash counts as lying in the root folder.
    out = (slash == std::string::npos ? std::string("/") : including.substr(0, slash + 1)) + name;
    return true;
}

bool Resources::readDocument(const std::string& name, Json::Value& root)
{
    if (f::ResourcePack::loadJson(name.c_str(), root) != 0) {
        return true;
    }
    f::File file;
    // The name is appended without a separator, so it is expected to begin with a slash.
    const std::string native = "/tallhorn/native/data" + name;
    if (!file.open(native.c_str(), f::File::ModeRead, f::File::LocationResource) || file.getSize() <= 0) {
        return false;
    }
    // The nothrow form turns a failed allocation into a false return instead of an exception.
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(file.getSize())]);
    if (!text) {
        return false;
    }
    const int length = file.read(text.get(), file.getSize());
    // The buffer has no terminating zero, so the parser gets the count actually read, which may be
    // below the file size.
    return length > 0 && parseJson(root, text.get(), static_cast<size_t>(length));
}

bool Resources::init(const char* fileName)
{
    // Comes before the document is read, so a failed init() leaves an empty catalogue and not the
    // former one.
    shutdown();
    const std::string documentName = fileName != nullptr ? fileName : DEFAULT_FILE;
    Json::Value root;
    if (!readDocument(documentName, root) || !root.isObject()) {
        return false;
    }
    // Object members come in byte-wise key order.
    for (const std::string& key : root.getMemberNames()) {
        // Any key starting with "Layers" counts. Byte order puts "Layers10" before "Layers2", and
        // that order decides the layer order and so the table indices.
        if (key.size() < 6 || key.compare(0, 6, "Layers") != 0) {
            continue;
        }
        const Json::Value& layers = memberRef(root, key.c_str());
        for (Json::ArrayIndex i = 0; layers.isArray() && i < layers.size(); ++i) {
            parseLayer(layers[i], documentName);
        }
    }
    // Must wait until the last layer is parsed, since it stores addresses inside g_layers.
    buildObjectTable();
    return true;
}

// Pointers obtained from get() and findLayerGroups() are invalid afterwards.
void Resources::shutdown()
{
    ResourceGraphics& graphics = ResourceGraphics::get();
    for (auto& object : g_table) {
        if (object->m_texture != nullptr) {
            // Textures go back by path, so this must happen while the object still exists.
            graphics.releaseTextureByName(object->m_texturePath.c_str());
            object->m_texture = nullptr;
        }
        object->releaseModel();
    }
    g_table.clear();
    g_table.shrink_to_fit();
    g_hashes.clear();
    g_hashes.shrink_to_fit();
    g_layers.clear();
    g_layers.shrink_to_fit();
    g_validCount = 0;
}

ResourceObject* Resources::get(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_table.size()) {
        return nullptr;
    }
    ResourceObject& object = *g_table[static_cast<size_t>(index)];
    // Once per load: a model with no meshes would otherwise take a texture
    // reference on every call.
    if (object.m_onDemand != 0) {
        // m_loaded is read under the lock, so of two threads asking together one loads and the
        // other waits, then finds it done. The lock ends with this block; the upload below takes
        // it again, and the mutex is not recursive.
        const std::lock_guard<std::mutex> held(g_onDemandLock);
        if (object.m_loaded == 0 && !object.m_modelPath.empty()) {
            loadObject(object);
        }
    }
    // Only the graphics thread writes the flag; other threads never read it.
    if (ResourceGraphics::get().canUpload() && object.m_uploaded == 0) {
        const std::lock_guard<std::mutex> held(g_onDemandLock);
        // Tested again under the lock, as the flag may have been set since the first look. An
        // object whose load was skipped has nothing to upload.
        if (object.m_uploaded == 0 && object.m_loaded != 0) {
            uploadObject(object);
        }
    }
    return &object;
}

ResourceObject* Resources::load(int32_t index)
{
    return get(index);
}

// Scans in table order, so the lowest index wins among equal names. A null name is treated as
// empty and matches the first nameless object.
int32_t Resources::findByName(const char* name, bool* found)
{
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    for (size_t i = 0; i < g_table.size(); ++i) {
        const std::string& candidate = g_table[i]->m_name;
        if (candidate.size() == length && (length == 0 || std::memcmp(candidate.data(), name, length) == 0)) {
            if (found != nullptr) {
                *found = true;
            }
            return static_cast<int32_t>(i);
        }
    }
    if (found != nullptr) {
        *found = false;
    }
    return 0;
}

// Compares hashes alone: if two names share a hash, the lower index is returned, whichever name
// was meant.
int32_t Resources::findByHash(uint32_t hash, bool* found)
{
    for (size_t i = 0; i < g_hashes.size(); ++i) {
        if (g_hashes[i] == hash) {
            if (found != nullptr) {
                *found = true;
            }
            return static_cast<int32_t>(i);
        }
    }
    if (found != nullptr) {
        *found = false;
    }
    return 0;
}

const std::vector<ResourceGroup>* Resources::findLayerGroups(const char* layerName)
{
    if (g_layers.empty()) {
        return nullptr;
    }
    for (const ResourceLayer& layer : g_layers) {
        if (layerName != nullptr && layer.m_name == layerName) {
            return &layer.m_groups;
        }
    }
    // Also the answer for a null or unknown name, so a result here does not prove that the layer
    // exists.
    return &g_layers.front().m_groups;
}

void Resources::unloadOnDemand()
{
    const std::lock_guard<std::mutex> held(g_onDemandLock);
    ResourceGraphics& graphics = ResourceGraphics::get();
    for (auto& object : g_table) {
        if (object->m_onDemand == 0 || object->m_loaded == 0) {
            continue;
        }
        // Only a reference this object took goes back.
        if (object->m_texture != nullptr) {
            graphics.releaseTextureByName(object->m_texturePath.c_str());
        }
        // Cleared so that the next upload acquires the texture again and a later shutdown() does
        // not release it twice.
        object->m_texture = nullptr;
        // The outlines stay: a battle on another thread (the local server's)
        // may be building its shapes from them right now.
        object->releaseDrawing();
        // With both flags down, the next get() goes through loading and uploading again.
        object->m_loaded = 0;
        object->m_uploaded = 0;
    }
}

void Resources::uploadLoaded()
{
    if (!ResourceGraphics::get().canUpload()) {
        return;
    }
    // Held over the whole walk, so a get() on another thread cannot load an on-demand object while
    // its flags are being read here.
    const std::lock_guard<std::mutex> held(g_onDemandLock);
    for (auto& object : g_table) {
        if (object->m_loaded != 0 && object->m_uploaded == 0) {
            uploadObject(*object);
        }
    }
}

// Includes objects without a name or model, so it is the upper bound for valid indices.
int32_t Resources::getCount()
{
    return static_cast<int32_t>(g_table.size());
}

int32_t Resources::getValidCount()
{
    return g_validCount;
}

const std::vector<ResourceLayer>& Resources::getLayers()
{
    return g_layers;
}

} // namespace kv
