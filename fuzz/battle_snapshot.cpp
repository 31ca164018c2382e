// Battle snapshots from the fuzzer. The first byte picks the path: even,
// the rest is a container read as it stands (header, inflation, hash);
// odd, the rest is a payload wrapped in a valid container (bits 1 and 2:
// the layout), so the section readers see it past the hash. A read
// either restores a battle that writes again, or refuses with a code and
// leaves a match that can be stopped; nothing reads past the bytes.
#include "battle/match/Match.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "battle/snapshot/SnapshotContainer.h"
#include "battle/units/UnitLayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    kv::UnitLayer units;
    kv::Match match;
    match.setUnitSystem(&units);
    match.start(false, true);
    std::vector<uint8_t> container;
    if ((data[0] & 1) == 0) {
        container.assign(data + 1, data + size);
    } else if (size > 1) {
        // Bits 1 and 2: the basic layout, the extended one, or the extended
        // one with the queue of pending events.
        const uint8_t layouts[4] = {kv::SnapshotContainer::VERSION_BASIC, kv::SnapshotContainer::VERSION_EXTENDED,
                                    kv::SnapshotContainer::VERSION_EVENTS, kv::SnapshotContainer::VERSION_EVENTS};
        const uint8_t version = layouts[(data[0] >> 1) & 3];
        if (kv::SnapshotContainer::pack(data + 1, size - 1, 0, version, container) != kv::SnapshotContainer::OK) {
            std::abort();
        }
    }
    const int result = match.readSnapshot(container.data(), container.size());
    if (result == kv::SNAPSHOT_OK) {
        std::vector<uint8_t> again;
        if (match.writeSnapshot(again) != kv::SNAPSHOT_OK) {
            std::abort();
        }
    }
    match.stop();
    match.setUnitSystem(nullptr);
    return 0;
}
