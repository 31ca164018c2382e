#pragma once

#include "battle/components/types/ParticleEffects.h"

namespace kv {

class ParticleManager;

// The world's particle components emit through the runner's particle
// manager: every emitter of the component's effect runs one emission step
// with the component's own state for it.
class WorldEffectInstances : public ParticleEffects {
public:
    void setManager(ParticleManager* manager) { m_manager = manager; }
    int32_t emitterCount(int32_t effect) const override;
    void restart(CompParticle& component, int32_t effect) override;
    void update(CompParticle& component, int32_t effect, const float position[3], float dt, float scale) override;
    bool mirroredView() const override;

private:
    ParticleManager* m_manager = nullptr;
};

WorldEffectInstances& worldEffectInstances();

}  // namespace kv
