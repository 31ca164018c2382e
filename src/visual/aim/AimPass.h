#pragma once

#include <cstdint>

namespace kv {

// The world render's calls into the aim drawing: the sling bands, the unit in
// the pouch, the flight path and its markers (with the battle screen's
// affordability answer for the selected card), and the launch previews.
void drawAimPass(int32_t affordabilityMode);
void drawLaunchPreviewsPass();

}  // namespace kv
