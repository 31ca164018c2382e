/*
 * Stateless forwarding: one call goes to the sling controller, the other to the launch previews.
 */
#include "visual/aim/AimPass.h"

#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"

namespace kv {

void drawAimPass(int32_t affordabilityMode) { slingController().drawAim(affordabilityMode); }

void drawLaunchPreviewsPass() { drawLaunchPreviews(); }

}  // namespace kv
