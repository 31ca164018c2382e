// Material files from the fuzzer: whatever the count says, only the whole
// records the bytes hold are read, and only into the table's twelve entries.
#include "visual/resources/WorldMaterials.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<kv::WorldMaterial> table = kv::WorldMaterials::builtIn();
    const bool whole = kv::WorldMaterials::read(data, size, table);
    if (table.size() != static_cast<size_t>(kv::WorldMaterials::kCount)) std::abort();
    // A whole file holds at least the records its count names.
    if (whole && size < 4) std::abort();
    return 0;
}
