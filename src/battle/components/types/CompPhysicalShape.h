#pragma once

#include "battle/components/ComponentBlocks.h"
#include "foundation/resources/ShapeOutline.h"

#include <cstdint>

class b2Body;

namespace kv {

// A static chain body along an authored outline (terrain, ground).
class CompPhysicalShape : public ComponentBlocks<Component, 1, 0, 3> {
public:
    enum Word {
        SHAPE_FLAGS = 0,
        COLLISION_GROUP = 1,
        SHAPE_KIND = 2,
    };
    static constexpr uint32_t FLAG_REBUILD = 1u << 16;

    CompPhysicalShape(GameObject* owner, bool withDefaults);
    // Builds the chain (the default triangle when the outline is empty).
    void createPhysics(GameWorld* world) override;
    // Destroys the chain and drops the outline's vertices.
    void destroyPhysics(GameWorld* world) override;
    // A requested rebuild happens here, once.
    void tick(Match* match) override;
    // Any applied value asks for a rebuild on the next tick.
    void applyValue(int index, int bit) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void copySavedData(const Component& source) override;
    ShapeOutline* getOutline() override { return &m_outline; }
    const ShapeOutline& outline() const { return m_outline; }
    b2Body* getBody() const { return m_body; }
    void setBody(b2Body* body) { m_body = body; }
    // A restored shape takes its chain from the restored world, so that a
    // later rebuild or removal replaces that chain.
    void restoreLinks(GameWorld* world, b2Body* body)
    {
        m_world = world;
        m_body = body;
    }
    ShapeOutline& outline() { return m_outline; }

private:
    void buildChain();

    GameWorld* m_world = nullptr;
    b2Body* m_body = nullptr;
    ShapeOutline m_outline;
};

} // namespace kv
