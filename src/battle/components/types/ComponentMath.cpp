/*
 * Looks up a component that another one depends on, and reports its absence to the match's
 * listener.
 */
#include "battle/components/types/ComponentMath.h"

#include "battle/match/Match.h"
#include "battle/world/GameWorldListener.h"

namespace kv::cm {

Component* companion(Match* match, GameObject* object, int ownType, int companionType)
{
    Component* found = object != nullptr ? object->getComponent(companionType) : nullptr;
    if (found == nullptr && match != nullptr) {
        // Without a match nobody is told, and the caller just gets null. A null object is reported
        // like a missing component.
        match->listener().onMissingCompanion(object, ownType, companionType);
    }
    return found;
}

} // namespace kv::cm
