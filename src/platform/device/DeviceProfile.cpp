/*
 * Holds process-wide display and performance settings and derives them from a hardware model name,
 * safe-area insets and display densities. detect changes only the values its prefix rules name, so
 * call reset first when detecting a second time. readSafeAreaInsets belongs after detect, since it
 * looks at the gesture flag detect may have set.
 */
#include "platform/device/DeviceProfile.h"

#include "platform/device/SystemVersion.h"

#include <sys/utsname.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace f {

// reset repeats these starting values; change both together.
int DeviceProfile::textureSet = 3;
int DeviceProfile::performanceTier = 2;
int DeviceProfile::textureFormats = 0;
float DeviceProfile::renderScale = 1.0f;
float DeviceProfile::safeAreaLeft = 0.0f;
float DeviceProfile::safeAreaRight = 0.0f;
float DeviceProfile::safeAreaBottom = 0.0f;
float DeviceProfile::safeAreaTop = 0.0f;
bool DeviceProfile::multisampling = false;
bool DeviceProfile::bottomEdgeGesture = false;
float DeviceProfile::contentScale = 1.0f;

namespace {

bool modelStartsWithAny(std::string_view model, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) {
        // substr stops at the end of the model, so a model shorter than the prefix just fails to
        // match.
        if (model.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

}  // namespace

void DeviceProfile::reset() {
    textureSet = 3;
    performanceTier = 2;
    textureFormats = 0;
    renderScale = 1.0f;
    safeAreaLeft = safeAreaRight = safeAreaBottom = safeAreaTop = 0.0f;
    multisampling = false;
    bottomEdgeGesture = false;
    contentScale = 1.0f;
}

// Example: 2880 pixels over 1440 points give 2.0 and 144 dpi gives 1.5, so the result is 2.0; 480
// dpi alone would give 5.0 and is capped at 4.0.
float DeviceProfile::contentScaleFor(int drawablePixels, int windowPoints, float dpi) {
    float scale = 1.0f;
    if (drawablePixels > 0 && windowPoints > 0)
        scale = std::max(scale, float(drawablePixels) / float(windowPoints));
    // A desktop point is a 96th of an inch.
    if (dpi > 0.0f && dpi < 10000.0f)
        scale = std::max(scale, dpi / 96.0f);
    return std::min(scale, 4.0f);
}

void DeviceProfile::detect(const std::string& model) {
    textureFormats |= 0x2000 | 0x4000 | 0x8000 | 0x10000;
    multisampling = true;

    const bool old = modelStartsWithAny(model, {"iPhone3", "iPod4"});
    const bool p4 = modelStartsWithAny(model, {"iPhone4"});
    const bool p5 = modelStartsWithAny(model, {"iPhone5", "iPod5", "iPod6"});
    const bool ipad3 = modelStartsWithAny(model, {"iPad3,1", "iPad3,2", "iPad3,3"});
    const bool ipad2 = modelStartsWithAny(model, {"iPad2"});
    // Also true wherever the two narrower iPad tests are, so the rules below add up: "iPad2,1"
    // ends with tier 1, no multisampling and the bottom-edge gesture.
    const bool ipad = modelStartsWithAny(model, {"iPad"});
    const bool plus = modelStartsWithAny(model, {"iPhone7,1", "iPhone8,2"});

    if (old) {
        performanceTier = 0;
        renderScale = 0.8f;
        multisampling = false;
    }
    if (p4 || p5 || plus)
        multisampling = false;
    if (ipad3) {
        textureSet = 1;
        renderScale = 0.5f;
        multisampling = false;
    }
    if (ipad2) {
        performanceTier = 1;
        multisampling = false;
    }
    if (ipad) {
        multisampling = false;
        bottomEdgeGesture = true;
    }
}

void DeviceProfile::readSafeAreaInsets(const Insets& insets) {
    if (!systemVersionAtLeast("11"))
        return;
    // Bottom insets shrink and side insets grow: 20 at the bottom becomes 18, 40 at a side becomes
    // 48.
    safeAreaBottom = float(insets.bottom * double(0.9f));
    safeAreaLeft = float(insets.left * double(1.2f));
    safeAreaRight = float(insets.right * double(1.2f));
    safeAreaTop = float(insets.top);
    // The flag is only raised here, so an iPad keeps it with a bottom inset of 0.
    if (!bottomEdgeGesture)
        bottomEdgeGesture = safeAreaBottom > 0.0f;
}

float DeviceProfile::artScale() { return textureSet == 2 ? 2.0f : 1.0f; }

std::string machineModelName() {
    struct utsname name {};
    if (uname(&name) != 0)
        return std::string();
    return name.machine;
}

}  // namespace f
