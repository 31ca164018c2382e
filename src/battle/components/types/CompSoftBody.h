#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Squashes and wobbles its owner's picture on hard hits. Drawn only: the
// spring runs when the picture is drawn, and the snapshot keeps the flag
// word and the size alone.
class CompSoftBody : public ComponentBlocks<Component, 35, 5, 8> {
public:
    enum Word {
        SOFT_FLAGS = 0,
        SOFT_SIZE = 1,
    };
    static constexpr int RING_POINTS = 16;

    CompSoftBody(GameObject* owner, bool withDefaults);
    void createPhysics(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    // Advances the spring and builds the transforms (and the 16-point ring
    // when given); false without a body.
    bool updateVisualTransform(float (*ring)[3]);

    struct Runtime {
        float hitAngle = 3.14159265f;
        float squashAngle = 3.14159265f;
        float squash = 0.0f;
        float squashVelocity = 0.0f;
        float squashSmooth = 1.0f;
        float softScale[3] = {1.0f, 1.0f, 1.0f};
        float softTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
        float mirror[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float wobblePhase = 0.0f;
        float wobble = 0.0f;
    };
    const Runtime& runtime() const { return m_runtime; }

private:
    Runtime m_runtime;
};

} // namespace kv
