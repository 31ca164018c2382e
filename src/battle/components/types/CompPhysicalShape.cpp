#include "battle/components/types/CompPhysicalShape.h"

namespace kv {

CompPhysicalShape::CompPhysicalShape(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 0});
    m_outline.init(0, 16, 0);
}

void CompPhysicalShape::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        m_outline = static_cast<const CompPhysicalShape&>(source).m_outline;
    }
}

} // namespace kv
