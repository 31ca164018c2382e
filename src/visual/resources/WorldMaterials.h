#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "visual/resources/DynamicTextures.h"

namespace kv {

// What untextured and toon parts hand to their shader as u_color and the
// ambient colour.
struct WorldMaterial {
    float color[4];
    float ambient[4];
};
static_assert(sizeof(WorldMaterial) == 32, "records are 32 bytes");

// The battle world's material table: 12 built-in records, overwritten from
// "/world/res/materials_<world>.bin".
class WorldMaterials {
public:
    static constexpr int32_t kCount = 12;

    static void create(int32_t world);
    static void load(int32_t world);
    static void destroy();
    static size_t size();
    // Record id; record 0 for any other id; a neutral grey without a table.
    static const WorldMaterial& get(int32_t id);
    // An object's team colour record (its visual's palette index): an index
    // past the table is refused with one report a battle (each create), and
    // record 0 is drawn instead.
    static const WorldMaterial& teamColour(int32_t index);
    // Where the files come from (the packs by default; null restores that).
    static void setFileReader(PackFileReader reader);

    // Lays a material file over `table`: record i replaces entry i while i is
    // below the table's size. Records the bytes do not hold are not read;
    // returns false when the file is shorter than its count says (or has no
    // count), after taking the whole records it holds.
    static bool read(const uint8_t* bytes, size_t size, std::vector<WorldMaterial>& table);
    static std::vector<WorldMaterial> builtIn();
};

}  // namespace kv
