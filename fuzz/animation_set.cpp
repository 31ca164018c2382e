// Animation set files from the fuzzer (first byte: the load options): a
// file is taken whole, every value finite and every clip playable, or
// refused with the set left empty.
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    kv::AnimationSet set;
    const int error = set.read(data + 1, size - 1, data[0] & 1);
    if (error != kv::AnimationSet::ERROR_NONE) {
        if (set.count() != 0 || error != set.lastError()) {
            abort();
        }
        return 0;
    }
    for (int i = 0; i < set.count(); ++i) {
        const kv::Animation* clip = set.animation(i);
        if (clip == nullptr || !std::isfinite(clip->duration) || clip->duration < 0.0f) {
            abort();
        }
        kv::AnimationPlayer player;
        player.init(clip, static_cast<int>(clip->tracks.size() < 16 ? clip->tracks.size() : 16));
        player.loop = (i & 1) != 0;
        for (int step = 0; step < 8; ++step) {
            player.advance(0.1f);
            if (player.time() < 0.0f || player.time() > clip->duration) {
                abort();
            }
        }
    }
    return 0;
}
