#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "visual/resources/DynamicTextures.h"

namespace f {
class Texture;
}

namespace kv {

class ResourceObject;

// The shared drawing resources of the units: body models and a side-coloured
// palette texture per (side, unit type), the material textures, the toon
// ramps, the player-colour gradient and the unit animation table. Main
// thread only.
class UnitResources {
public:
    static constexpr int32_t kSlotCount = 200;
    static constexpr int32_t kUnitTypes = 100;
    static constexpr int32_t kMaterialCount = 26;
    static constexpr int32_t kToonRampCount = 2;

    struct Slot {
        std::unique_ptr<ResourceObject[]> bodies;
        int32_t bodyCount = 0;  // 0: not loaded
        std::unique_ptr<GfxTextureDynamicPalette> palette;
        Slot();
        ~Slot();
    };

    // Start-up (after the graphics platform and the model backend): the
    // empty slots, the animation table, materials, toon ramps and gradient.
    static void init();
    static void shutdown();
    static bool initialised();

    // The slot of a unit type for a side (negative: side 0), loaded on first
    // use, its palette rebuilt when its device copy is gone. Null for a type
    // outside 0..99, a side above 1 or before init.
    static Slot* get(int32_t side, int32_t unitType);
    // Loads the slots the unit type needs (shared slots keep whoever came
    // first).
    static void load(int32_t side, int32_t unitType);
    // Slot 0..199 as it stands, nothing loaded (null outside or before init).
    static Slot* peek(int32_t slot);
    static void loadSlot(int32_t slot, int32_t side, int32_t model, int32_t bodies, int32_t palette);
    static void releaseSlot(int32_t slot);
    static void releaseAll();
    static void setWorldToonRamp(int32_t world, int32_t variant);

    // Whose units use colour row 0: the local player's index (0..3).
    // A changed index empties the loaded slots: their palettes were made
    // for the other rows.
    static void setLocalPlayerIndex(int32_t index);
    static int32_t localPlayerIndex();
    static int32_t colourRow(int32_t side);

    static f::Texture* material(int32_t index);
    static f::Texture* toonRamp(int32_t index);
    // The gradient (null when its file was missing).
    static const f::ImageBuffer* playerColours();
    // Where the palettes read their PNGs (the packs by default).
    static void setFileReader(PackFileReader reader);
};

}  // namespace kv
