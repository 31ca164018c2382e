#include "battle/components/types/CompAreaSensor.h"

namespace kv {

CompAreaSensor::CompAreaSensor(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({0, 0, 6.0f});
}

void CompAreaSensor::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        copySavedToLive();
    }
}

} // namespace kv
