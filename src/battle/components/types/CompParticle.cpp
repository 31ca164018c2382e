/*
 * Feeds a particle effect with its owner's position, scale and time step. enable sizes the emitter
 * states and restarts the effect, and tick then passes the component and a freshly computed
 * position to ParticleEffects. The live words hold the effect number, scale and offset.
 */
#include "battle/components/types/CompParticle.h"

#include "battle/components/types/ParticleEffects.h"
#include "battle/objects/GameObject.h"
#include "physics/common/b2StateStream.h"

namespace kv {

void rotateByQuaternion(const float q[4], const float v[3], float out[3])
{
    // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
    const float ux = q[0], uy = q[1], uz = q[2], w = q[3];
    // t = 2 (u x v) is finished before out is written, and each out[i] reads only v[i], so out may
    // be the same array as v. A quarter turn about z, q = (0, 0, 0.7071, 0.7071), takes (1, 0, 0)
    // to (0, 1, 0).
    const float tx = 2.0f * (uy * v[2] - uz * v[1]);
    const float ty = 2.0f * (uz * v[0] - ux * v[2]);
    const float tz = 2.0f * (ux * v[1] - uy * v[0]);
    out[0] = v[0] + w * tx + (uy * tz - uz * ty);
    out[1] = v[1] + w * ty + (uz * tx - ux * tz);
    out[2] = v[2] + w * tz + (ux * ty - uy * tx);
}

CompParticle::CompParticle(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 1.0f, 0.0f, 0.0f, 0.0f});
}

void CompParticle::enable(bool byObject)
{
    // Enabling the object does not start an effect that was itself switched off; a direct call
    // sets the flag and starts it.
    if (byObject && (m_live[FLAGS] & FLAG_ENABLED) == 0) {
        return;
    }
    m_live[FLAGS] |= FLAG_ENABLED;
    ParticleEffects& effects = ParticleEffects::current();
    const int32_t effect = static_cast<int32_t>(m_live[EFFECT]);
    int32_t count = effects.emitterCount(effect);
    // Kept within 0 to MAX_EMITTERS, since a negative count would become a huge size in the cast
    // below.
    count = count < 0 ? 0 : (count > MAX_EMITTERS ? MAX_EMITTERS : count);
    m_emitters.assign(static_cast<size_t>(count), ParticleEmitterState());
    effects.restart(*this, effect);
}

void CompParticle::disable(bool byObject)
{
    // Disabling the object leaves the flag set, so enabling the object again restarts the effect.
    if (!byObject) {
        m_live[FLAGS] &= ~FLAG_ENABLED;
    }
}

void CompParticle::emitterPosition(bool mirroredView, float out[3]) const
{
    const GameObject* owner = getOwner();
    const float offset[3] = {liveValue(OFFSET_X), liveValue(OFFSET_Y), liveValue(OFFSET_Z)};
    float turned[3] = {offset[0], offset[1], offset[2]};
    if (offset[0] != 0.0f || offset[1] != 0.0f || offset[2] != 0.0f) {
        rotateByQuaternion(owner->transform.rotation, offset, turned);
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = owner->transform.position[i] + turned[i];
    }
    // Mirrored last, after the offset is turned and added, so that the whole position flips and
    // not just the owner's part.
    if (mirroredView) {
        out[0] = -out[0];
    }
}

void CompParticle::tick(Match*)
{
    const GameObject* owner = getOwner();
    const GameObject* root = owner->root != nullptr ? owner->root : owner;
    if ((m_live[FLAGS] & FLAG_ENABLED) == 0 || (root->flags & (0x40000u | 0x400000u)) != 0) {
        return;
    }
    ParticleEffects& effects = ParticleEffects::current();
    float position[3];
    emitterPosition(effects.mirroredView(), position);
    effects.update(*this, static_cast<int32_t>(m_live[EFFECT]), position, 1.0f / 60.0f, liveValue(SCALE));
}

void CompParticle::applyValue(int, int)
{
    // Any applied value refreshes the live words from the saved ones, without restarting the
    // effect.
    copySavedToLive();
}

void CompParticle::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteUInt32(m_live[EFFECT]);
    for (int i = SCALE; i <= OFFSET_Z; ++i) {
        stream.WriteFloat(liveValue(i));
    }
}

void CompParticle::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_live[EFFECT] = stream.ReadUInt32();
    for (int i = SCALE; i <= OFFSET_Z; ++i) {
        const float v = stream.ReadFloat();
        std::memcpy(&m_live[i], &v, 4);
    }
}

} // namespace kv
