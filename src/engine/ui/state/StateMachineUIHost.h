#pragma once

#include "engine/ui/UIHost.h"

namespace f {

// Answers the UI toolkit's state-machine questions from f::StateMachine:
// transitions, the top id, pop, removal and each state's root node. The
// rest (touch travel, frame clock, speech text) keeps the toolkit's
// defaults unless a subclass supplies them.
class StateMachineUIHost : public UIHost {
public:
    bool isTransitioning() const override;
    int32_t topStateId() const override;
    // Refused on the last entry, like StateMachine::pop.
    void popState() override;
    void removeFromStack(int32_t stateId) override;
    UINode* stateRoot(int32_t stateId) override;
};

}  // namespace f
