/*
 * Holds the UI's named definitions (atlases, 9-grids, 3-grids, text styles and colours) in one set
 * of tables shared by the whole process. loadDefs reads and parses a JSON file, readDefs sorts its
 * lists by key, and the add functions append the entries that the find functions later look up by
 * name. The texture loader and the texture set must be chosen before loading, because each atlas
 * fetches its texture and each grid works out its border sizes as it is read. Pointers handed out
 * stay valid until initDefs or freeDefs empties the tables.
 */
#include "engine/ui/UIDefs.h"

#include <json/json.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/ui/UIFiles.h"
#include "engine/ui/UIText.h"
#include "foundation/system/AppError.h"

namespace f {
namespace Ui {

namespace {

// Entries are held by pointer so that their addresses survive when a vector grows; callers keep
// what the find functions return.
struct UiDefTables {
    std::vector<std::unique_ptr<AtlasDef>> atlases;
    std::vector<std::unique_ptr<Grid9Def>> grids9;
    std::vector<std::unique_ptr<Grid3Def>> grids3;
    std::vector<std::unique_ptr<TextDef>> texts;
    std::vector<std::unique_ptr<ColorDef>> colours;
};

UiDefTables& uiDefTables()
{
    static UiDefTables tables;
    return tables;
}

DefsTextureLoader g_uiDefsTextureLoader = nullptr;
float g_uiDefsDisplayScale = 1.0f;

// The field is zeroed first and its last byte is never written, so the name is always terminated.
// A longer name is cut, and a lookup with its full form no longer matches.
void uiDefCopyName(char (&field)[DEF_NAME_CAPACITY], const char* name)
{
    std::memset(field, 0, sizeof field);
    if (name != nullptr) {
        std::strncpy(field, name, DEF_NAME_CAPACITY - 1);
    }
}

// The search runs in the order of adding, so the first of two entries with the same name wins and
// the later one is reachable only by index, if at all.
template <class T>
T* uiDefFind(std::vector<std::unique_ptr<T>>& table, const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (auto& e : table) {
        if (std::strcmp(e->name, name) == 0) {
            return e.get();
        }
    }
    return nullptr;
}

// A missing key reads as a JSON null and gives an empty string. The lookup needs an object, which
// is why callers test isObject first.
std::string uiDefString(const Json::Value& object, const char* key)
{
    const Json::Value& v = object[key];
    return v.isString() ? v.asString() : std::string();
}

float uiDefFloat(const Json::Value& object, const char* key, float otherwise)
{
    const Json::Value& v = object[key];
    return v.isNumeric() ? v.asFloat() : otherwise;
}

// A fraction such as 2.5 or a number in quotes gives the fallback instead of being converted.
int32_t uiDefInt(const Json::Value& object, const char* key, int32_t otherwise)
{
    const Json::Value& v = object[key];
    return v.isInt() ? v.asInt() : otherwise;
}

void uiDefReportSkip(const char* what, const std::string& grid, const std::string& atlas, int32_t* skipped)
{
    std::string text = std::string("UI definitions: ") + what + " \"" + grid + "\" skipped, atlas \"" + atlas +
                       "\" has no frames";
    AppError::instance().addMessage(AppError::KindError, text.c_str());
    if (skipped != nullptr) {
        ++*skipped;
    }
}

// The atlas is added before its grids, since they take their rectangles from its frame list. The
// reference to the frames stays good because the atlas lives on the heap and grids go to other
// tables. Without a loader the texture is null, but the definitions are still made.
void uiDefReadAtlas(const Json::Value& a, int32_t* skipped)
{
    if (!a.isObject()) {
        return;
    }
    const std::string name = uiDefString(a, "name");
    const std::string def = uiDefString(a, "def");
    const std::string tex = uiDefString(a, "tex");
    const int32_t pack = uiDefInt(a, "pack", 1);
    Texture* texture = g_uiDefsTextureLoader != nullptr ? g_uiDefsTextureLoader(tex.c_str(), pack) : nullptr;
    const int32_t index = addAtlas(name.c_str(), texture, def.c_str());
    const AtlasFrames& frames = uiDefTables().atlases[static_cast<size_t>(index)]->frames;
    const float scale = g_uiDefsDisplayScale;
    const Json::Value& grids3 = a["3grids"];
    if (grids3.isArray()) {
        for (const Json::Value& g : grids3) {
            if (!g.isObject()) {
                continue;
            }
            const std::string gridName = uiDefString(g, "name");
            const AtlasFrames::Frame* frame = frames.findFrameRecord(uiDefString(g, "frame").c_str());
            if (frame == nullptr) {
                uiDefReportSkip("3-grid", gridName, name, skipped);
                continue;
            }
            // An align of 1 makes the grid run along v; other values count as 0, along u. The
            // default caps of 0.5 each use up the whole frame and leave no middle part.
            addGrid3(gridName.c_str(), texture, frame, uiDefInt(g, "align", 0) == 1 ? 1 : 0,
                     uiDefFloat(g, "left", 0.5f), uiDefFloat(g, "right", 0.5f), scale);
        }
    }
    const Json::Value& grids9 = a["9grids"];
    if (grids9.isArray()) {
        for (const Json::Value& g : grids9) {
            if (!g.isObject()) {
                continue;
            }
            const std::string gridName = uiDefString(g, "name");
            const AtlasFrames::Frame* frame = frames.findFrameRecord(uiDefString(g, "frame").c_str());
            if (frame == nullptr) {
                uiDefReportSkip("9-grid", gridName, name, skipped);
                continue;
            }
            addGrid9(gridName.c_str(), texture, frame, 0, uiDefFloat(g, "left", 0.5f), uiDefFloat(g, "right", 0.5f),
                     uiDefFloat(g, "top", 0.5f), uiDefFloat(g, "bottom", 0.5f), scale);
        }
    }
}

}  // namespace

void setDefsTextureLoader(DefsTextureLoader loader) { g_uiDefsTextureLoader = loader; }

float displayScaleForTextureSet(int32_t textureSet) { return textureSet == 2 ? 0.5f : 1.0f; }
// The scale is multiplied into the grids as they are added, so a change affects only grids read
// afterwards.
void setDefsTextureSet(int32_t textureSet) { g_uiDefsDisplayScale = displayScaleForTextureSet(textureSet); }
float defsDisplayScale() { return g_uiDefsDisplayScale; }

void initDefs()
{
    // A second call starts from empty tables and ends the life of entries handed out before. The
    // reserved sizes only save reallocations and are no limits.
    freeDefs();
    UiDefTables& t = uiDefTables();
    t.grids9.reserve(64);
    t.grids3.reserve(64);
    t.atlases.reserve(16);
    t.texts.reserve(64);
    t.colours.reserve(48);
}

void freeDefs()
{
    // Swapping with an empty vector gives back the storage as well, which clear would keep.
    UiDefTables& t = uiDefTables();
    std::vector<std::unique_ptr<AtlasDef>>().swap(t.atlases);
    std::vector<std::unique_ptr<Grid9Def>>().swap(t.grids9);
    std::vector<std::unique_ptr<Grid3Def>>().swap(t.grids3);
    std::vector<std::unique_ptr<TextDef>>().swap(t.texts);
    std::vector<std::unique_ptr<ColorDef>>().swap(t.colours);
}

// Parsing runs only if the file was read, so the error text comes from the step that failed. On
// such a failure the tables and the skipped count are left as they were. A successful load adds to
// what is already there.
bool loadDefs(const char* path, BitmapFont* font, int32_t* skipped)
{
    std::string text;
    std::string error;
    Json::Value root;
    if (!readUiFile(path, text, error) || !parseUiJson(text, root, error)) {
        std::string message = std::string("UI definitions ") + (path != nullptr ? path : "") + ": " + error;
        AppError::instance().addMessage(AppError::KindError, message.c_str());
        return false;
    }
    return readDefs(root, font, skipped);
}

// Only a root that is not an object returns false; skipped grids are counted and reading goes on.
// List elements that are not objects are passed over without being counted.
bool readDefs(const Json::Value& root, BitmapFont* font, int32_t* skipped)
{
    if (skipped != nullptr) {
        *skipped = 0;
    }
    if (!root.isObject()) {
        return false;
    }
    // Keys are matched by their beginning, so "atlas" and "atlas_menu" are both read as atlas
    // lists. JsonCpp walks members in key order, not file order, which decides which of two equal
    // names in different lists comes first.
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string key = it.name();
        const Json::Value& list = *it;
        if (!list.isArray()) {
            continue;
        }
        if (key.rfind("atlas", 0) == 0) {
            for (const Json::Value& a : list) {
                uiDefReadAtlas(a, skipped);
            }
        } else if (key.rfind("color", 0) == 0) {
            for (const Json::Value& c : list) {
                if (!c.isObject()) {
                    continue;
                }
                const ColorDef def = parseColorValue(uiDefString(c, "name").c_str(), uiDefString(c, "value"));
                const float rgba[4] = {def.r, def.g, def.b, def.a};
                addColor(def.name, rgba);
            }
        } else if (key.rfind("textdef", 0) == 0) {
            for (const Json::Value& d : list) {
                if (!d.isObject()) {
                    continue;
                }
                const float white[4] = {1, 1, 1, 1};
                // The text styles of one load share the font passed in and start out white; the
                // file sets only name, size and alignment.
                addTextDef(uiDefString(d, "name").c_str(), font, uiDefFloat(d, "size", 0.25f), white,
                           uiDefInt(d, "align", 0));
            }
        }
    }
    return true;
}

// The index returned stays valid until the tables are emptied, since entries are only appended.
int32_t addAtlas(const char* name, Texture* texture, const char* frameListPath)
{
    auto atlas = std::make_unique<AtlasDef>();
    uiDefCopyName(atlas->name, name);
    atlas->texture = texture;
    if (frameListPath != nullptr && frameListPath[0] != 0) {
        atlas->frames.load(frameListPath);
    }
    UiDefTables& t = uiDefTables();
    t.atlases.push_back(std::move(atlas));
    return static_cast<int32_t>(t.atlases.size() - 1);
}

bool addGrid9(const char* name, Texture* texture, const AtlasFrames::Frame* frame, uint8_t flags, float left,
              float right, float top, float bottom, float displayScale)
{
    if (frame == nullptr) {
        return false;
    }
    const AtlasFrames::FrameUv fr = frame->uv();
    auto grid = std::make_unique<Grid9Def>();
    uiDefCopyName(grid->name, name);
    grid->texture = texture;
    // The fractions are of the frame, not the texture: a frame 0.2 wide in uv with left 0.25 gets
    // a border of 0.05.
    grid->borderUv[0] = fr.du * left;
    grid->borderUv[1] = fr.du * right;
    grid->borderUv[2] = fr.dv * top;
    grid->borderUv[3] = fr.dv * bottom;
    grid->frameUv[0] = fr.u;
    grid->frameUv[1] = fr.u + fr.du;
    grid->frameUv[2] = fr.v;
    grid->frameUv[3] = fr.v + fr.dv;
    // The order changes here: borderUv is left, right, top, bottom, but borderSize is left, top,
    // right, bottom. A display scale of 0.5 turns a 0.05 border into 0.025 and leaves the uv
    // values alone.
    grid->borderSize[0] = grid->borderUv[0] * displayScale;
    grid->borderSize[1] = grid->borderUv[2] * displayScale;
    grid->borderSize[2] = grid->borderUv[1] * displayScale;
    grid->borderSize[3] = grid->borderUv[3] * displayScale;
    grid->flags = flags;
    uiDefTables().grids9.push_back(std::move(grid));
    return true;
}

bool addGrid3(const char* name, Texture* texture, const AtlasFrames::Frame* frame, uint8_t orientation, float left,
              float right, float displayScale)
{
    if (frame == nullptr) {
        return false;
    }
    const AtlasFrames::FrameUv fr = frame->uv();
    auto grid = std::make_unique<Grid3Def>();
    uiDefCopyName(grid->name, name);
    grid->texture = texture;
    // The caps lie at the two ends of the grid's long direction, so their uv lengths come from the
    // frame's height when it runs along v.
    const float length = orientation == 1 ? fr.dv : fr.du;
    grid->capUv[0] = length * left;
    grid->capUv[1] = length * right;
    grid->frameUv[0] = fr.u;
    grid->frameUv[1] = fr.u + fr.du;
    grid->frameUv[2] = fr.v;
    grid->frameUv[3] = fr.v + fr.dv;
    grid->capSize[0] = grid->capUv[0] * displayScale;
    grid->capSize[1] = grid->capUv[1] * displayScale;
    grid->orientation = orientation;
    uiDefTables().grids3.push_back(std::move(grid));
    return true;
}

void addTextDef(const char* name, BitmapFont* font, float scale, const float colour[4], int32_t alignment)
{
    auto def = std::make_unique<TextDef>();
    uiDefCopyName(def->name, name);
    def->font = font;
    def->scale[0] = def->scale[1] = scale;
    def->alignment = alignment;
    for (int i = 0; i < 4; ++i) {
        // A null colour means opaque white here, while addColor reads its array unchecked and
        // needs four values.
        def->colour[i] = colour != nullptr ? colour[i] : 1.0f;
    }
    uiDefTables().texts.push_back(std::move(def));
}

void addColor(const char* name, const float rgba[4])
{
    auto def = std::make_unique<ColorDef>();
    uiDefCopyName(def->name, name);
    def->r = rgba[0];
    def->g = rgba[1];
    def->b = rgba[2];
    def->a = rgba[3];
    uiDefTables().colours.push_back(std::move(def));
}

AtlasDef* findAtlas(const char* name) { return uiDefFind(uiDefTables().atlases, name); }
Grid9Def* findGrid9(const char* name) { return uiDefFind(uiDefTables().grids9, name); }
Grid3Def* findGrid3(const char* name) { return uiDefFind(uiDefTables().grids3, name); }
TextDef* findTextDef(const char* name) { return uiDefFind(uiDefTables().texts, name); }
ColorDef* findColor(const char* name) { return uiDefFind(uiDefTables().colours, name); }

ColorDef* colorAt(int32_t index)
{
    auto& c = uiDefTables().colours;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return index >= 0 && static_cast<size_t>(index) < c.size() ? c[static_cast<size_t>(index)].get() : nullptr;
}

int32_t atlasCount() { return static_cast<int32_t>(uiDefTables().atlases.size()); }
int32_t grid9Count() { return static_cast<int32_t>(uiDefTables().grids9.size()); }
int32_t grid3Count() { return static_cast<int32_t>(uiDefTables().grids3.size()); }
int32_t textDefCount() { return static_cast<int32_t>(uiDefTables().texts.size()); }
int32_t colorCount() { return static_cast<int32_t>(uiDefTables().colours.size()); }

// The value is packed as alpha, red, green, blue from the highest byte down: 0x80FF0000 gives red
// 1, green and blue 0 and alpha 128/255, about 0.5. With the top byte left at 0, as in 0x00FF8000,
// the colour is fully transparent. At most eight characters are passed on, as many hex digits as
// 32 bits hold.
ColorDef parseColorValue(const char* name, const std::string& value)
{
    ColorDef def;
    uiDefCopyName(def.name, name);
    int32_t consumed = 0;
    const uint32_t v =
        parseHexPrefix(value.c_str(), static_cast<int32_t>(value.size() < 8 ? value.size() : 8), consumed);
    // Zero stands for no usable value, so transparent black cannot be written as 0; 0x01000000,
    // with alpha 1/255, comes closest.
    if (v == 0) {
        return def;  // opaque white
    }
    def.r = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
    def.g = static_cast<float>((v >> 8) & 0xFF) / 255.0f;
    def.b = static_cast<float>(v & 0xFF) / 255.0f;
    def.a = static_cast<float>((v >> 24) & 0xFF) / 255.0f;
    return def;
}

}  // namespace Ui
}  // namespace f
