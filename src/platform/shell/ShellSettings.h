#pragma once

#include "platform/device/DeviceProfile.h"

#include <string>

namespace f {

// How the desktop shell runs, from the command line.
struct ShellSettings {
    int width = 1334;  // window size in points
    int height = 750;
    // The size came from the command line (a kept window place then yields).
    bool sizeGiven = false;
    // A desktop window's place is kept in this file of the data home between
    // runs (empty: not kept).
    std::string windowFile;
    // -1: headless exactly when there is no display (no DISPLAY nor
    // WAYLAND_DISPLAY); 0 windowed; 1 headless (SDL's offscreen driver).
    int headless = -1;
    std::string model;  // empty: uname's machine field
    std::string systemVersion = "14.0";
    DeviceProfile::Insets insets;
    int multisampling = -1;  // -1: the profile's choice; 0 off; 1 on
    bool forceTouch = false;
    std::string sinkFolder;
    std::string scriptFile;
    std::string recordInput;
    long maxFrames = 0;  // 0: no limit
    std::string bundleVersion;

    // headless resolved against the environment.
    bool isHeadless() const;
};

// Reads the shell's options; false with a message on an unknown option or a
// bad value. Options: --width N, --height N, --headless, --windowed,
// --model TEXT, --system-version TEXT, --safe-area TOP,LEFT,BOTTOM,RIGHT,
// --multisampling on|off, --force-touch, --sink-folder DIR, --script FILE,
// --record-input FILE, --frames N, --bundle-version TEXT.
bool parseShellArguments(int argc, const char* const* argv, ShellSettings& settings, std::string& error);

const char* shellUsage();

}  // namespace f
