/*
 * Forwards the toolkit's queries and stack changes to the static StateMachine. Pop and removal act
 * at once, without a fade, and an id with no registered state has a null root.
 */
#include "engine/ui/state/StateMachineUIHost.h"

#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"

namespace f {

bool StateMachineUIHost::isTransitioning() const { return StateMachine::isTransitioning(); }

int32_t StateMachineUIHost::topStateId() const { return StateMachine::topStateId(); }

void StateMachineUIHost::popState() { StateMachine::pop(); }

void StateMachineUIHost::removeFromStack(int32_t stateId) { StateMachine::removeFromStack(stateId, false); }

UINode* StateMachineUIHost::stateRoot(int32_t stateId)
{
    StateI* state = StateMachine::getState(stateId);
    return state != nullptr ? state->rootNode() : nullptr;
}

}  // namespace f
