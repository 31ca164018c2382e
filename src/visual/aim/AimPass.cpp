#include "visual/aim/AimPass.h"

namespace kv {

// The sling and previews are not in yet: nothing is drawn.
void drawAimPass(int32_t /*affordabilityMode*/) {}
void drawLaunchPreviewsPass() {}

}  // namespace kv
