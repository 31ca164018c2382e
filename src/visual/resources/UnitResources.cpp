/*
 * Keeps the models and coloured textures of units, one slot per side and unit type, plus the
 * shared material and toon textures. Slots fill on demand: get loads a slot that has no bodies,
 * and loadSlot reads its body models, builds its palette texture and points every body at it. All
 * of it lives in one process-wide state that init creates and shutdown empties. The player's
 * colour gradient is read in init, before slots load, because palettes keep a pointer to it.
 */
#include "visual/resources/UnitResources.h"

#include <cstdio>
#include <vector>

#include "battle/components/UnitAnimTable.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture.h"
#include "foundation/models/ResourceObject.h"
#include "visual/render/RenderHooks.h"

namespace kv {

namespace {

struct UnitResourcesState {
    std::unique_ptr<UnitResources::Slot[]> slots;
    f::Texture* materials[UnitResources::kMaterialCount] = {};
    f::Texture* toonRamps[UnitResources::kToonRampCount] = {};
    f::ImageBuffer playerColours;
    bool hasPlayerColours = false;
    int32_t localPlayer = 0;
    PackFileReader reader = packSlot0Reader();
};

// Built on first use, so setFileReader and setLocalPlayerIndex can be called before init.
UnitResourcesState& unitResState() {
    static UnitResourcesState state;
    return state;
}

// The position in this list is the index that material() takes, so entries must not be reordered.
const char* const kUnitMaterialPaths[UnitResources::kMaterialCount] = {
    "/material/mat00.png",  "/material/mat01.png",  "/material/mat02.png",   "/material/mat03.png",
    "/material/mat04.png",  "/material/chest0.png", "/material/chest1.png",  "/material/chest2.png",
    "/material/chest3.png", "/material/mat09.png",  "/material/mat10.png",   "/material/chest4.png",
    "/material/mat12.png",  "/material/mat13.png",  "/material/chest5.png",  "/material/chest6.png",
    "/material/chest7.png", "/material/chest8.png", "/material/chest9.png",  "/material/chest10.png",
    "/material/chest11.png", "/material/mat11.png", "/material/mat_coin.png", "/material/chest_grayscale.png",
    "/material/chest12.png", "/material/chest13.png",
};

// Model, bodies and palette per unit type; bodies 0 marks a type that loads
// nothing by itself (8, 32 and 45 are handled apart).
struct UnitSlotRecipe {
    int8_t model;
    int8_t bodies;
    int8_t palette;
};
constexpr UnitSlotRecipe kNone = {0, 0, 0};
// Indexed by unit type. Several types can name the same model: type 17 and type 49 both use model
// 17, five bodies and palette 9, yet each fills a slot of its own with its own copies.
constexpr UnitSlotRecipe kUnitRecipes[UnitResources::kUnitTypes] = {
    {0, 7, 0},    {1, 2, 1},    {2, 7, 2},    {3, 3, 3},    {4, 5, 4},    {5, 8, 5},    {6, 2, 6},    {7, 3, 7},
    kNone,        {9, 1, 9},    {10, 4, 10},  {11, 5, 11},  {12, 3, 12},  {13, 11, 13}, {14, 2, 14}, {15, 2, 15},
    {16, 5, 16},  {17, 5, 9},   {18, 1, 18},  {15, 2, 15},  {20, 4, 20},  {21, 3, 21},  {22, 2, 22},  {23, 1, 9},
    {24, 7, 24},  {25, 2, 25},  {26, 7, 26},  {27, 1, 27},  {28, 1, 28},  {29, 3, 29},  {30, 7, 30},  {31, 2, 15},
    kNone,        kNone,        kNone,        {35, 1, 35},  {36, 6, 36},  {37, 4, 37},  {38, 5, 38},  {39, 2, 39},
    {40, 1, 36},  {48, 2, 47},  {42, 6, 42},  {43, 1, 43},  {44, 1, 44},  kNone,        kNone,        {47, 2, 47},
    {48, 2, 47},  {17, 5, 9},   {15, 2, 15},  {51, 1, 51},  {67, 1, 67},  {70, 1, 70},  kNone,        {55, 2, 55},
    {56, 2, 56},  kNone,        {58, 8, 58},  {59, 2, 59},  {17, 5, 9},   {61, 5, 61},  {62, 6, 62},  {56, 1, 56},
    {64, 7, 64},  {65, 5, 65},  {4, 5, 4},    {67, 1, 67},  {67, 1, 67},  {67, 1, 67},  {70, 1, 70},  {70, 1, 70},
};

// Text beyond 95 characters is cut off. A pattern with one placeholder ignores b.
std::string unitResFormat(const char* pattern, int32_t a, int32_t b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The old gradient is cleared first, so a missing or undecodable file leaves none and units keep
// their painted colours.
void unitResLoadPlayerColours(UnitResourcesState& state) {
    std::vector<uint8_t> bytes;
    state.hasPlayerColours = false;
    state.playerColours.reset();
    if (!state.reader || !state.reader("/raw/gfx/gradient_player_colors.png", bytes)) return;
    state.playerColours = f::decodePng(bytes.data(), bytes.size());
    state.hasPlayerColours = !state.playerColours.pixels.empty();
}

}  // namespace

UnitResources::Slot::Slot() = default;
UnitResources::Slot::~Slot() = default;

void UnitResources::init() {
    UnitResourcesState& state = unitResState();
    // A repeated init releases everything from the previous one before loading again.
    if (state.slots) shutdown();
    state.slots = std::make_unique<Slot[]>(kSlotCount);
    UnitAnimTable::loadProcessTable();
    // Materials are filtered linearly and not clamped; the toon ramps below are the reverse,
    // clamped and without linear filtering.
    for (int32_t i = 0; i < kMaterialCount; ++i)
        state.materials[i] = f::GfxCache::acquireTexture(kUnitMaterialPaths[i], 2, false, true);
    state.toonRamps[0] = f::GfxCache::acquireTexture("/material/toon/toon00.png", 1, true, false);
    state.toonRamps[1] = f::GfxCache::acquireTexture("/material/toon/toon01.png", 1, true, false);
    unitResLoadPlayerColours(state);
}

void UnitResources::shutdown() {
    UnitResourcesState& state = unitResState();
    // Must come before the slots and the gradient go: releasing a slot unregisters its palette,
    // and palettes still point at the gradient until then.
    releaseAll();
    state.slots.reset();
    UnitAnimTable::install(nullptr);
    for (f::Texture*& texture : state.materials) {
        if (texture) f::GfxCache::releaseTexture(texture);
        texture = nullptr;
    }
    for (f::Texture*& texture : state.toonRamps) {
        if (texture) f::GfxCache::releaseTexture(texture);
        texture = nullptr;
    }
    state.playerColours.reset();
    state.hasPlayerColours = false;
}

bool UnitResources::initialised() { return unitResState().slots != nullptr; }

// A negative side counts as side 0. The result is null for arguments out of range or before init,
// and it can also be a slot without bodies, when the type loads nothing by itself.
UnitResources::Slot* UnitResources::get(int32_t side, int32_t unitType) {
    UnitResourcesState& state = unitResState();
    if (side < 0) side = 0;
    if (!state.slots || side > 1 || unitType < 0 || unitType >= kUnitTypes) return nullptr;
    Slot& slot = state.slots[side * kUnitTypes + unitType];
    if (slot.bodyCount == 0) load(side, unitType);
    // Uploads the palette again if its device copy is gone, so the caller gets a usable texture
    // without waiting for a general restore.
    if (slot.palette && !slot.palette->texture()->isLoaded()) slot.palette->restoreGpu();
    return &slot;
}

// Takes the flat index, side x kUnitTypes + unit type, and never loads, so the slot may be empty.
UnitResources::Slot* UnitResources::peek(int32_t slot) {
    UnitResourcesState& state = unitResState();
    return state.slots && slot >= 0 && slot < kSlotCount ? &state.slots[slot] : nullptr;
}

void UnitResources::load(int32_t side, int32_t unitType) {
    if (side < 0) side = 0;
    if (side > 1 || unitType < 0 || unitType >= kUnitTypes) return;
    const int32_t base = side * kUnitTypes;
    switch (unitType) {
        case 8:
            // Type 8 also brings in the slot of type 9, which has its own model and palette.
            loadSlot(base + 8, side, 8, 2, 8);
            loadSlot(base + 9, side, 9, 1, 9);
            return;
        case 32:
            // Three models share palette 32. Types 33 and 34 have no recipe, so asking for them
            // alone loads nothing; their slots fill only through type 32.
            loadSlot(base + 32, side, 32, 6, 32);
            loadSlot(base + 33, side, 33, 5, 32);
            loadSlot(base + 34, side, 34, 5, 32);
            return;
        case 45:
            loadSlot(base + 45, side, 56, 1, 56);
            loadSlot(base + 56, side, 56, 1, 56);
            return;
        default: break;
    }
    const UnitSlotRecipe& recipe = kUnitRecipes[unitType];
    if (recipe.bodies > 0) loadSlot(base + unitType, side, recipe.model, recipe.bodies, recipe.palette);
}

// A slot that already has bodies is left as it is, so repeated loads cost nothing and a reload
// needs releaseSlot first.
void UnitResources::loadSlot(int32_t index, int32_t side, int32_t model, int32_t bodies, int32_t palette) {
    UnitResourcesState& state = unitResState();
    if (!state.slots || index < 0 || index >= kSlotCount || bodies <= 0) return;
    Slot& slot = state.slots[index];
    if (slot.bodyCount != 0) return;
    slot.bodies = std::make_unique<ResourceObject[]>(size_t(bodies));
    slot.bodyCount = bodies;
    for (int32_t i = 0; i < bodies; ++i) {
        // Numbers are padded to two digits: model 5, body 0 gives kv_unit05_body0.res.
        const std::string path = unitResFormat("/world/3d/unit/kv_unit%.2d_body%d.res", model, i);
        slot.bodies[i].loadModel(path.c_str());
        slot.bodies[i].uploadModel();
    }
    const std::string prefix = unitResFormat("/raw/gfx/unit/unit%.2d", palette);
    slot.palette = std::make_unique<GfxTextureDynamicPalette>(state.reader);
    // The source must be set before restoreGpu, which reads the files from it. The side's colour
    // row is fixed here and baked into the pixels.
    slot.palette->setSource(prefix, playerColours(), colourRow(side));
    f::registerDisposable(slot.palette.get());
    slot.palette->restoreGpu();
    noteDrawEntry(DRAW_UNIT_PALETTE);
    slot.bodies[0].m_name = "unit_" + std::to_string(model);
    slot.bodies[0].m_texturePath = prefix;
    // The bodies borrow the texture; the slot's palette owns it.
    for (int32_t i = 0; i < bodies; ++i) slot.bodies[i].m_texture = slot.palette->texture();
}

// The palette leaves the disposable list before it is destroyed, so a later context loss cannot
// reach a dead object. The bodies' texture pointers are cleared before the bodies themselves go.
void UnitResources::releaseSlot(int32_t index) {
    UnitResourcesState& state = unitResState();
    if (!state.slots || index < 0 || index >= kSlotCount) return;
    Slot& slot = state.slots[index];
    if (slot.palette) {
        f::unregisterDisposable(slot.palette.get());
        slot.palette->releaseGpu();
        slot.palette.reset();
    }
    for (int32_t i = 0; i < slot.bodyCount; ++i) slot.bodies[i].m_texture = nullptr;
    slot.bodies.reset();  // each body releases its model
    slot.bodyCount = 0;
}

void UnitResources::releaseAll() {
    if (!unitResState().slots) return;
    for (int32_t i = 0; i < kSlotCount; ++i) releaseSlot(i);
}

// Replaces ramp 0 only; ramp 1 stays as init loaded it. World 3, variant 1 reads world3_1.png.
void UnitResources::setWorldToonRamp(int32_t world, int32_t variant) {
    UnitResourcesState& state = unitResState();
    const std::string path = "/material/toon/world" + std::to_string(world) + "_" + std::to_string(variant) + ".png";
    f::Texture* next = f::GfxCache::acquireTexture(path.c_str(), 1, true, false);
    if (state.toonRamps[0] && state.toonRamps[0] != next) f::GfxCache::releaseTexture(state.toonRamps[0]);
    state.toonRamps[0] = next;
}

void UnitResources::setLocalPlayerIndex(int32_t index) {
    UnitResourcesState& state = unitResState();
    if (state.localPlayer == index) return;
    state.localPlayer = index;
    // Colour rows depend on the local player and are already in the uploaded pixels, so all slots
    // are dropped and the next get loads them in the new colours.
    releaseAll();
}

int32_t UnitResources::localPlayerIndex() { return unitResState().localPlayer; }

// An odd local player swaps the two sides: with index 1, side 0 gets row 1 and side 1 gets row 0.
// With index 0 or 2 the row equals the side. Negative results become row 0.
int32_t UnitResources::colourRow(int32_t side) {
    int32_t row = side;
    if ((unitResState().localPlayer & 1) && side >= 0) row = 1 - side;
    return row < 0 ? 0 : row;
}

f::Texture* UnitResources::material(int32_t index) {
    return index >= 0 && index < kMaterialCount ? unitResState().materials[index] : nullptr;
}

f::Texture* UnitResources::toonRamp(int32_t index) {
    return index >= 0 && index < kToonRampCount ? unitResState().toonRamps[index] : nullptr;
}

// Null when the gradient did not load, which makes recolourUnitImage leave the image as painted.
const f::ImageBuffer* UnitResources::playerColours() {
    const UnitResourcesState& state = unitResState();
    return state.hasPlayerColours ? &state.playerColours : nullptr;
}

// An empty reader restores the pack reader. Palettes already built keep the reader they were
// given, so the change reaches only slots loaded later and the next gradient load.
void UnitResources::setFileReader(PackFileReader reader) {
    unitResState().reader = reader ? std::move(reader) : packSlot0Reader();
}

}  // namespace kv
