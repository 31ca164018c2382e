#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/SignalSender.h"

#include <cstdint>

namespace kv {

// Changes a linked component's live word when signalled.
class CompModifierAction : public ComponentBlocks<Component, 8, 4, 2>, public SignalSender {
public:
    enum Word {
        FLAGS = 0,
        ACTION_VALUE = 1,
    };

    CompModifierAction(GameObject* owner, bool withDefaults);
    const char* getLinkName(int) const override { return "Target Object"; }
};

} // namespace kv
