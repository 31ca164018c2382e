/*
 * Sets up the visual component's default words and moves its state to and from a stream. The two
 * stream methods must keep the same order, which puts the palette before the layer, unlike the
 * enum.
 */
#include "battle/components/types/CompVisual.h"

#include "physics/common/b2StateStream.h"

namespace kv {

CompVisual::CompVisual(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({withDefaults ? 5 : 0, 0, 0, 2, 3.0f});
}

void CompVisual::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[VISUAL_FLAGS]);
    stream.WriteUInt32(m_live[PALETTE]);
    stream.WriteUInt32(m_live[LAYER]);
    stream.WriteFloat(liveValue(VISUAL_VALUE));
}

void CompVisual::readState(b2StateStream& stream)
{
    m_live[VISUAL_FLAGS] = stream.ReadUInt32();
    m_live[PALETTE] = stream.ReadUInt32();
    m_live[LAYER] = stream.ReadUInt32();
    const float value = stream.ReadFloat();
    std::memcpy(&m_live[VISUAL_VALUE], &value, 4);
    // The death effect is not in the stream, so it keeps its current live value.
    std::memcpy(m_saved, m_live, sizeof(uint32_t) * SAVED_WORDS);
}

} // namespace kv
