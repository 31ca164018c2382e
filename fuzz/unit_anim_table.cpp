// Unit animation tables from the fuzzer: a table is read whole, every value
// finite and at most four tracks a set, or refused and left empty.
#include "battle/components/UnitAnimTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool unitAnimKeyFinite(const kv::UnitAnimTable::Key& key)
{
    const float values[] = {key.time,         key.position[0], key.position[1], key.rotation[0], key.rotation[1],
                            key.rotation[2],  key.rotation[3], key.pair[0],     key.pair[1],     key.scalar,
                            key.rotation2[0], key.rotation2[1], key.rotation2[2], key.rotation2[3], key.pair2[0],
                            key.pair2[1],     key.scalar2};
    for (const float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    kv::UnitAnimTable table;
    const int error = table.read(data, size);
    if (error != kv::UnitAnimTable::LOAD_OK) {
        if (!table.entries.empty()) {
            abort();
        }
        return 0;
    }
    for (const kv::UnitAnimTable::Entry& entry : table.entries) {
        if (!std::isfinite(entry.returnTime) || entry.actions.size() > kv::UnitAnimTable::MAX_TRACKS) {
            abort();
        }
        for (const auto& action : entry.actions) {
            for (const kv::UnitAnimTable::Key& key : action) {
                if (!unitAnimKeyFinite(key)) {
                    abort();
                }
            }
        }
    }
    // An index outside the table gives the empty set.
    if (!table.entry(-1).actions.empty() || !table.entry(static_cast<int32_t>(table.entries.size())).actions.empty()) {
        abort();
    }
    return 0;
}
