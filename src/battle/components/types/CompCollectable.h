#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// A pickup granting a battle item to the side that touches it first: the
// first pre-solved contact with an object of side 0 or above collects it
// (the saved item word is granted), a running tether lets go, and the
// pickup is removed by the next unit update.
class CompCollectable : public ComponentBlocks<Component, 11, 3, 2> {
public:
    enum Word {
        FLAGS = 0,
        ITEM = 1,
    };
    static constexpr uint32_t FLAG_ARMED = 1u << 0;

    CompCollectable(GameObject* owner, bool withDefaults);

    void onPreSolve(Match* match, GameObject* other, b2Contact* contact, const b2Manifold* oldManifold) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
};

} // namespace kv
