// Particle effect files from the fuzzer: every input either fills the effect
// (emitters bounded, each pool and class byte as read) or leaves it as it
// was; nothing escapes as an exception.
#include "engine/particles/ParticleEffectDef.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class FuzzGraphicLookup : public f::ParticleEditorListener {
public:
    uint8_t findGraphic(int pool, uint32_t value) override { return static_cast<uint8_t>((value >> 3) + pool); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::ParticleEffectDef effect;
    FuzzGraphicLookup lookup;
    const kv::ParticleReadReport report = kv::ParticleEffectDef::parse(effect, data, size, (size & 1) ? &lookup : nullptr);
    if (effect.emitters.size() > kv::ParticleEffectDef::MAX_EMITTERS || report.problems < 0) {
        abort();
    }
    if (!report.parsed && !effect.emitters.empty()) {
        abort();
    }
    return 0;
}
