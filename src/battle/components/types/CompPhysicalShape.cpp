/*
 * Owns a chain body built from an outline and replaces it on request. createPhysics makes the
 * first chain; applyValue only raises a flag, which the next tick clears as it rebuilds, so
 * several changes between ticks cost one rebuild. The flag sits in a live word that is written to
 * the state record, so a pending rebuild survives a restore.
 */
#include "battle/components/types/CompPhysicalShape.h"

#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"

namespace kv {

CompPhysicalShape::CompPhysicalShape(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 0});
    m_outline.init(0, 16, 0);
}

void CompPhysicalShape::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        // The outline lies outside the word block and has to be copied separately. A chain already
        // built keeps its old shape until the next rebuild.
        m_outline = static_cast<const CompPhysicalShape&>(source).m_outline;
    }
}

void CompPhysicalShape::buildChain()
{
    if (m_world == nullptr) {
        return;
    }
    // The old body goes first, so that a rebuild does not leave two chains in the world.
    if (m_body != nullptr) {
        m_world->physics().destroyBody(m_body);
        m_body = nullptr;
    }
    const ObjectTransform& base = getOwner()->initialTransform;
    // Uses the saved collision group, not the live one.
    m_body = m_world->physics().createChainBody(m_outline, base.position[0], base.position[1],
                                                savedValue(COLLISION_GROUP));
}

void CompPhysicalShape::createPhysics(GameWorld* world)
{
    if (world == nullptr || world->physics().world() == nullptr) {
        return;
    }
    if (m_outline.count() == 0) {
        m_outline.init(0, 16, 0);
        m_outline.append(0.0f, 0.0f);
        m_outline.append(1.0f, 0.0f);
        m_outline.append(1.0f, 1.0f);
    }
    m_world = world;
    buildChain();
}

void CompPhysicalShape::destroyPhysics(GameWorld* world)
{
    if (m_body != nullptr && world != nullptr) {
        world->physics().destroyBody(m_body);
    }
    m_body = nullptr;
    m_world = nullptr;
    // With the outline emptied, a later createPhysics builds the default triangle unless an
    // outline is supplied first.
    m_outline.init(0, 16, 0);
}

void CompPhysicalShape::tick(Match*)
{
    if ((m_live[SHAPE_FLAGS] & FLAG_REBUILD) != 0) {
        m_live[SHAPE_FLAGS] &= ~FLAG_REBUILD;
        buildChain();
    }
}

void CompPhysicalShape::applyValue(int, int)
{
    m_live[SHAPE_FLAGS] |= FLAG_REBUILD;
}

void CompPhysicalShape::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[SHAPE_FLAGS]);
    stream.WriteFloat(liveValue(COLLISION_GROUP));
    stream.WriteUInt32(m_live[SHAPE_KIND]);
}

void CompPhysicalShape::readState(b2StateStream& stream)
{
    m_live[SHAPE_FLAGS] = stream.ReadUInt32();
    const float group = stream.ReadFloat();
    std::memcpy(&m_live[COLLISION_GROUP], &group, 4);
    m_live[SHAPE_KIND] = stream.ReadUInt32();
}

} // namespace kv
