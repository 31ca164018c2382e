/*
 * Lets the battle's particle components emit through the engine's particle manager. The manager
 * supplies effect definitions, emitter runners and pools, while the component owns the state of
 * each emitter between steps. An update copies that state into the engine's type, runs one step
 * and copies the result back. Until a manager with effects is set, emitter counts are 0 and
 * updates do nothing.
 */
#include "visual/world/EffectInstances.h"

#include "battle/components/types/CompParticle.h"
#include "engine/particles/ParticleManager.h"
#include "visual/world/BattleViewState.h"

#include <algorithm>

namespace kv {

namespace {
WorldEffectInstances g_worldEffectInstances;
}

WorldEffectInstances& worldEffectInstances() { return g_worldEffectInstances; }

int32_t WorldEffectInstances::emitterCount(int32_t effect) const
{
    if (m_manager == nullptr || m_manager->effectCount() == 0) {
        return 0;
    }
    const ParticleEffectDef* definition = m_manager->getEffect(effect);
    return definition != nullptr ? static_cast<int32_t>(definition->emitters.size()) : 0;
}

// Nothing to reset on this side, since this class holds no state per component.
void WorldEffectInstances::restart(CompParticle&, int32_t) {}

void WorldEffectInstances::update(CompParticle& component, int32_t effect, const float position[3], float dt,
                                  float scale)
{
    if (m_manager == nullptr || m_manager->effectCount() == 0) {
        return;
    }
    const ParticleEffectDef* definition = m_manager->getEffect(effect);
    if (definition == nullptr) {
        return;
    }
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    std::vector<ParticleEmitterState>& states = component.emitters();
    // The two lists may differ in length; with 3 states and 2 emitters the third state is left
    // alone.
    const size_t count = std::min(states.size(), definition->emitters.size());
    for (size_t i = 0; i < count; ++i) {
        const ParticleEmitterDef& emitter = *definition->emitters[i];
        f::ParticleEmitter* runner = emitter.emitterClass == 1
                                         ? static_cast<f::ParticleEmitter*>(m_manager->uiEmitter())
                                         : static_cast<f::ParticleEmitter*>(m_manager->basicEmitter());
        f::ParticlePool* pool = m_manager->pool(emitter.pool);
        // Skips this emitter only, and its time and age stand still for the step.
        if (runner == nullptr || pool == nullptr) {
            continue;
        }
        ParticleEmitterState& own = states[i];
        f::ParticleEmitterState state;
        state.time = own.time;
        state.age = own.age;
        std::copy(own.velocity, own.velocity + 3, state.velocity);
        std::copy(own.anchor, own.anchor + 3, state.anchor);
        // Goes in but isn't copied back: the component's target stays as it was.
        state.target = own.target;
        runner->emit(*pool, state, emitter, position, kUp, dt, scale);
        own.time = state.time;
        own.age = state.age;
        std::copy(state.velocity, state.velocity + 3, own.velocity);
        std::copy(state.anchor, state.anchor + 3, own.anchor);
    }
}

bool WorldEffectInstances::mirroredView() const { return battleViewState().mirrored; }

}  // namespace kv
