#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Squashes and wobbles its owner's picture on hard hits.
class CompSoftBody : public ComponentBlocks<Component, 35, 5, 8> {
public:
    enum Word {
        SOFT_FLAGS = 0,
        SOFT_SIZE = 1,
    };

    CompSoftBody(GameObject* owner, bool withDefaults);
    struct Runtime {
        float hitAngle = 3.14159265f;
        float squashAngle = 3.14159265f;
        float squash = 0.0f;
        float squashVelocity = 0.0f;
        float squashSmooth = 1.0f;
        float softScale[3] = {1.0f, 1.0f, 1.0f};
        float wobblePhase = 0.0f;
        float wobble = 0.0f;
    };
    const Runtime& runtime() const { return m_runtime; }

private:
    Runtime m_runtime;
};

} // namespace kv
