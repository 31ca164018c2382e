#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// The object's picture: draw layer, palette entry and the effect played at its death.
class CompVisual : public ComponentBlocks<Component, 2, 1, 5> {
public:
    enum Word {
        VISUAL_FLAGS = 0,
        LAYER = 1,
        PALETTE = 2,
        DEATH_EFFECT = 3,
        VISUAL_VALUE = 4,
    };
    static constexpr uint32_t FLAG_ACTIVE = 1u << 0;
    static constexpr uint32_t FLAG_FLAGGED = 1u << 1;
    static constexpr uint32_t FLAG_MARKED = 1u << 3;

    CompVisual(GameObject* owner, bool withDefaults);
    // Flags, palette and layer, then the float value.
    void writeState(b2StateStream& stream) const override;
    // The same back into the live block, which the saved block then copies,
    // so a later reset keeps the restored values.
    void readState(b2StateStream& stream) override;
};

} // namespace kv
