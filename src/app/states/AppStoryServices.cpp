// The story scroll menu's services that reach the tutorial bubble.
#include "app/states/AppScreenServices.h"

#include "app/tutorial/StateGameTutorialBubble.h"
#include "engine/ui/state/StateMachine.h"

namespace kv {

void AppScreenServices::showStoryTutorialBubble()
{
    // The first scroll's hint: kind 200, value 68.
    StateGameTutorialBubble::show(200, 68);
    f::StateMachine::push(StateGameTutorialBubble::Id, 1);
}

void AppScreenServices::dismissTutorialBubble() { StateGameTutorialBubble::dismissIfOpen(); }

}  // namespace kv
