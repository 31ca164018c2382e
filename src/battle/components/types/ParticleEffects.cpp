/*
 * Keeps one process-wide pointer to the effects object in use, starting at a silent default whose
 * methods do nothing, so current() has an object to return even before an install.
 */
#include "battle/components/types/ParticleEffects.h"

namespace kv {

namespace {

ParticleEffects g_silentParticleEffects;
ParticleEffects* g_installedParticleEffects = &g_silentParticleEffects;

} // namespace

ParticleEffects::~ParticleEffects() = default;

int32_t ParticleEffects::emitterCount(int32_t) const
{
    return 0;
}

void ParticleEffects::restart(CompParticle&, int32_t) {}

void ParticleEffects::update(CompParticle&, int32_t, const float*, float, float) {}

bool ParticleEffects::mirroredView() const
{
    return false;
}

void ParticleEffects::install(ParticleEffects* effects)
{
    // The pointer is kept as given, so an installed object must outlive its use or be replaced
    // first, for instance by install(nullptr).
    g_installedParticleEffects = effects != nullptr ? effects : &g_silentParticleEffects;
}

ParticleEffects& ParticleEffects::current()
{
    return *g_installedParticleEffects;
}

} // namespace kv
