// Trophy road files from the fuzzer: a file is read whole, every main node
// and attachment inside its bytes with a parent before it, or refused with
// no nodes; the built road then bobs, reveals and answers the road
// renderer's questions for any index without reading outside it.
#include "screens/progress/ProgressPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int32_t noModel(uint32_t) { return -1; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<kv::RoadRecord> records;
    std::string error;
    if (!kv::parseRoadFile(data, size, records, error)) {
        if (!records.empty() || error.empty()) {
            abort();
        }
        return 0;
    }
    if (size < 8 || records.size() > (size - 8) / kv::ProgressPath::RECORD_SIZE) {
        abort();
    }
    kv::ProgressPath path;
    path.setModelLookup(noModel);
    path.setAcquireTextures(false);
    path.build(records);
    if (!records.empty() && path.nodeCount() < 4) {
        abort();
    }
    path.startRevealAnimation(path.nodeCount() / 2);
    path.updateBob(0.016f);
    int32_t first = 0;
    int32_t last = 0;
    path.draw(path.scrollLimit().first * 0.5f, 0.016f, first, last);
    float out[3];
    for (int32_t i = -1; i <= path.nodeCount(); ++i) {
        path.nodePosition(i, out);
        (void)path.nodeTop(i);
        (void)path.labelAnchor(i, out);
        (void)path.rewardItem(i, out);
    }
    return 0;
}
