#include "battle/components/CompInvisible.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/types/CompPlaceholder.h"

namespace kv {

Component* constructComponent(int type, GameObject* owner, bool withDefaults)
{
    switch (type) {
    case 0:
        return new CompPhysical(owner, withDefaults);
    case 31:
        return new CompInvisible(owner, withDefaults);
    default:
        break;
    }
    if (type < 0 || type >= Component::TYPE_COUNT) {
        return nullptr;
    }
    if (type >= 3 && type <= 6) {
        return new CompJointPlaceholder(owner, type, withDefaults);
    }
    return new CompPlaceholder(owner, type, withDefaults);
}

} // namespace kv
