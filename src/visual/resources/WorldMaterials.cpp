/*
 * Keeps one process-wide table of draw colours and lets a per-world file overwrite it. create
 * fills the table with the built-in records and then lays the file over them, so a record the file
 * lacks keeps its built-in value. get and teamColour return references into that table, which a
 * later create or destroy leaves dangling. The table, the file reader and the report flag share
 * one static that is built on first use.
 */
#include "visual/resources/WorldMaterials.h"

#include <cstring>
#include <string>

#include "foundation/system/AppError.h"

namespace kv {

namespace {

struct WorldMaterialsState {
    std::vector<WorldMaterial> table;
    PackFileReader reader = packSlot0Reader();
    bool colourRefused = false;
};

WorldMaterialsState& worldMatState() {
    static WorldMaterialsState state;
    return state;
}

const WorldMaterial kWorldMatNeutral = {{0.7f, 0.7f, 0.7f, 1.0f}, {0.2f, 0.2f, 0.2f, 0.0f}};

}  // namespace

std::vector<WorldMaterial> WorldMaterials::builtIn() {
    std::vector<WorldMaterial> table;
    table.reserve(kCount);
    table.push_back(kWorldMatNeutral);
    table.push_back({{0.1f, 1.0f, 0.1f, 0.5f}, {0, 0, 0, 0}});
    table.push_back({{0.8f, 0.5f, 0.2f, 1.0f}, {0.5f, 0.1f, 0.0f, 0.0f}});
    table.push_back({{1.0f, 0.8f, 0.5f, 1.0f}, {0.6f, 0.4f, 0.0f, 0.0f}});
    table.push_back({{0.8f, 1.0f, 0.5f, 1.0f}, {0.4f, 0.6f, 0.0f, 0.0f}});
    table.push_back({{0.6f, 0.5f, 0.0f, 1.0f}, {0.2f, 0.4f, 0.1f, 0.0f}});
    table.push_back({{0.4f, 0.4f, 0.4f, 1.0f}, {0, 0, 0, 0}});
    table.push_back({{0.7f, 0.3f, 0.7f, 1.0f}, {0.2f, 0.1f, 0.5f, 0.0f}});
    for (int i = 8; i < kCount; ++i) table.push_back({{0.4f, 0.9f, 1.0f, 1.0f}, {0.2f, 0.1f, 0.5f, 0.0f}});
    return table;
}

bool WorldMaterials::read(const uint8_t* bytes, size_t size, std::vector<WorldMaterial>& table) {
    if (!bytes || size < 4) return false;
    uint32_t count = 0;
    std::memcpy(&count, bytes, 4);
    // Only whole 32-byte records count: 100 bytes hold (100 - 4) / 32 = 3, so a count of 12
    // replaces three entries and returns false.
    const size_t held = (size - 4) / sizeof(WorldMaterial);
    const size_t records = count < held ? count : held;
    for (size_t i = 0; i < records && i < table.size(); ++i)
        std::memcpy(&table[i], bytes + 4 + i * sizeof(WorldMaterial), sizeof(WorldMaterial));
    return count <= held;
}

void WorldMaterials::create(int32_t world) {
    worldMatState().table = builtIn();
    worldMatState().colourRefused = false;
    load(world);
}

void WorldMaterials::load(int32_t world) {
    WorldMaterialsState& state = worldMatState();
    const std::string path = "/world/res/materials_" + std::to_string(world) + ".bin";
    std::vector<uint8_t> bytes;
    // A world whose file cannot be read keeps its present records, with no report.
    if (!state.reader || !state.reader(path, bytes)) return;
    if (!read(bytes.data(), bytes.size(), state.table)) f::reportErrorDetail("Material file cut short:", path.c_str());
}

// Swapping with an empty vector gives the storage back, which clear() does not promise.
void WorldMaterials::destroy() { std::vector<WorldMaterial>().swap(worldMatState().table); }

size_t WorldMaterials::size() { return worldMatState().table.size(); }

const WorldMaterial& WorldMaterials::get(int32_t id) {
    const std::vector<WorldMaterial>& table = worldMatState().table;
    // The neutral record is a static, so the reference stays good with no table behind it.
    if (table.empty()) return kWorldMatNeutral;
    return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : table[0];
}

const WorldMaterial& WorldMaterials::teamColour(int32_t index) {
    // Tests against kCount, not the table's size: a valid index with no table yields the neutral
    // grey and no report.
    if (index >= 0 && index < kCount) return get(index);
    WorldMaterialsState& state = worldMatState();
    if (!state.colourRefused) {
        state.colourRefused = true;
        const std::string detail = "palette index " + std::to_string(index) + " past the table";
        f::reportErrorDetail("Team colour refused:", detail.c_str());
    }
    return get(0);
}

void WorldMaterials::setFileReader(PackFileReader reader) {
    worldMatState().reader = reader ? std::move(reader) : packSlot0Reader();
}

}  // namespace kv
