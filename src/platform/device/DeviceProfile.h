#pragma once

#include <string>

namespace f {

// Device-dependent settings of the whole process: texture set, render scale,
// performance tier, texture formats, safe-area insets, multisampling and the
// bottom-edge gesture. Filled from the model name at start-up (detect), the
// insets added at launch (readSafeAreaInsets); read everywhere.
class DeviceProfile {
public:
    // 3: not chosen yet (the first screen-metrics update makes it 1).
    static int textureSet;
    // 0 low, 1 middle, 2 high.
    static int performanceTier;
    static int textureFormats;
    static float renderScale;
    static float safeAreaLeft;
    static float safeAreaRight;
    static float safeAreaBottom;
    // Desktop addition: the top inset some layouts read; 0 unless configured.
    static float safeAreaTop;
    static bool multisampling;
    static bool bottomEdgeGesture;
    // Desktop addition: drawable pixels per point of the display the window
    // is on (1 at ordinary density); what the interface draws its smallest
    // text and the platform its alerts at.
    static float contentScale;

    // Safe-area insets in points as the window reports them.
    struct Insets {
        double top = 0, left = 0, bottom = 0, right = 0;
    };

    // Back to the values before detection (tests, a second shell in one process).
    static void reset();
    // Fills the profile from the hardware model name.
    static void detect(const std::string& model);
    // Stores the insets (scaled) on system 11 or later; older systems keep 0.
    static void readSafeAreaInsets(const Insets& insets);

    // The content scale of a drawable drawablePixels wide in a window
    // windowPoints wide on a display of dpi dots per inch: the larger of the
    // two densities (pixels per point, dpi over 96), never below 1 and at
    // most 4; unknown values (0, NaN) count as 1.
    static float contentScaleFor(int drawablePixels, int windowPoints, float dpi);

    // 1.0, 1.0, 2.0 for texture sets 0, 1, 2; 1.0 otherwise.
    static float artScale();
    static bool hasBottomEdgeGesture() { return bottomEdgeGesture; }
    // Frames per second the display link runs at: 30 on tier 0, else 60.
    static int frameRate() { return performanceTier == 0 ? 30 : 60; }
};

// The machine field of uname ("x86_64" on a desktop), the default model name.
std::string machineModelName();

}  // namespace f
