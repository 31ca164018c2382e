/*
 * Default camera: updates change nothing, and the pose stays constant.
 */
#include "battle/world/WorldCamera.h"

namespace kv {

WorldCamera::~WorldCamera() = default;

WorldCamera::Pose WorldCamera::pose() const
{
    return Pose();
}

void WorldCamera::update(float, float) {}

} // namespace kv
