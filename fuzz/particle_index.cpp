// Particle index files from the fuzzer: graphics and effects keep their
// places within their bounds, whatever the members hold; no exception
// escapes. Effect files and models are absent (no pack is open).
#include "engine/particles/ParticleManager.h"
#include "foundation/system/AppError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kv::ParticleManager* manager = [] {
        auto* m = new kv::ParticleManager();
        m->init(0);
        return m;
    }();
    const kv::ParticleReadReport report = manager->loadIndex(data, size);
    if (manager->graphicCount() > kv::ParticleManager::MAX_GRAPHICS ||
        manager->effectCount() > kv::ParticleManager::MAX_EFFECTS || report.problems < 0) {
        abort();
    }
    const float at[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    manager->spawnEffect(static_cast<int>(size) - 3, at, up, at, 1.0f);
    manager->update(0.016f);
    manager->stopEmitters();
    return 0;
}
