/*
 * Turns the command line into shell settings and decides whether the shell runs without a window.
 * The parser walks the arguments once, using two strict readers for integers and insets, and stops
 * at the first bad one with a message. Settings read before that point stay changed, so the caller
 * should use them only after a true result. A repeated option overwrites its earlier value.
 */
#include "platform/shell/ShellSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace f {

namespace {

// The whole text must be one number: "800" passes, while "800px" fails because parsing stops
// before the end. A number outside the range is still written to out, so use out only when the
// result is true.
bool readSettingInt(std::string_view text, long low, long high, long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

// Reads four comma-separated numbers by cutting one field off the front per round. For
// "0,44,21,44" the rounds read 0, 44, 21 and 44, giving top 0, left 44, bottom 21 and right 44.
bool readSettingInsets(std::string_view text, DeviceProfile::Insets& insets) {
    double values[4];
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',');
        const std::string_view field = text.substr(0, comma);
        const char* end = field.data() + field.size();
        auto [ptr, ec] = std::from_chars(field.data(), end, values[i]);
        // from_chars accepts "inf" and "nan". A NaN would pass both range comparisons, as they are
        // false for it, so the finite test is needed.
        if (field.empty() || ec != std::errc() || ptr != end || !std::isfinite(values[i]) || values[i] < 0 ||
            values[i] > 1000)
            return false;
        // The first three fields must be followed by a comma and the fourth must not. "1,2,3"
        // fails in the third round and "1,2,3,4,5" in the fourth.
        if ((i < 3) != (comma != std::string_view::npos))
            return false;
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    // Written once all four fields have passed, so a failed read leaves the old insets in place.
    insets.top = values[0];
    insets.left = values[1];
    insets.bottom = values[2];
    insets.right = values[3];
    return true;
}

}  // namespace

bool ShellSettings::isHeadless() const {
    if (headless >= 0)
        return headless == 1;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // One display variable with text in it is enough for a window; a variable set to an empty
    // string counts as absent.
    return !(x11 && *x11) && !(wayland && *wayland);
}

const char* shellUsage() {
    return "options: --width N --height N (points, default 1334 x 750) --headless | --windowed\n"
           "  --model TEXT --system-version TEXT --safe-area TOP,LEFT,BOTTOM,RIGHT --multisampling on|off\n"
           "  --force-touch --sink-folder DIR --script FILE --record-input FILE --frames N --bundle-version TEXT\n";
}

bool parseShellArguments(int argc, const char* const* argv, ShellSettings& settings, std::string& error) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Advances the loop's own index, so the loop does not read the value as an option. The
        // next argument is taken as it is, even when it begins with dashes.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(option) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view text;
        long number = 0;
        if (option == "--headless") {
            settings.headless = 1;
        } else if (option == "--windowed") {
            settings.headless = 0;
        } else if (option == "--force-touch") {
            settings.forceTouch = true;
        } else if (option == "--width" || option == "--height") {
            if (!value(text))
                return false;
            // The upper limit also keeps the later cast to int exact.
            if (!readSettingInt(text, 64, 16384, number)) {
                error = std::string(option) + " takes 64 to 16384";
                return false;
            }
            (option == "--width" ? settings.width : settings.height) = int(number);
            // Either option sets this, and the other side keeps its current value: "--width 800"
            // alone on default settings gives 800 x 750.
            settings.sizeGiven = true;
        } else if (option == "--frames") {
            if (!value(text))
                return false;
            if (!readSettingInt(text, 1, 1L << 40, number)) {
                error = "--frames takes a positive count";
                return false;
            }
            settings.maxFrames = number;
        } else if (option == "--multisampling") {
            if (!value(text))
                return false;
            if (text != "on" && text != "off") {
                error = "--multisampling takes on or off";
                return false;
            }
            settings.multisampling = text == "on" ? 1 : 0;
        } else if (option == "--safe-area") {
            if (!value(text))
                return false;
            if (!readSettingInsets(text, settings.insets)) {
                error = "--safe-area takes four points TOP,LEFT,BOTTOM,RIGHT (0 to 1000)";
                return false;
            }
        } else if (option == "--model" || option == "--system-version" || option == "--sink-folder" ||
                   option == "--script" || option == "--record-input" || option == "--bundle-version") {
            if (!value(text))
                return false;
            if (text.empty()) {
                error = std::string(option) + " needs a value";
                return false;
            }
            // The last arm stands for --bundle-version without a test. An option added to the
            // condition above also needs an arm here, or its text would land in bundleVersion.
            std::string& target = option == "--model"            ? settings.model
                                  : option == "--system-version" ? settings.systemVersion
                                  : option == "--sink-folder"    ? settings.sinkFolder
                                  : option == "--script"         ? settings.scriptFile
                                  : option == "--record-input"   ? settings.recordInput
                                                                 : settings.bundleVersion;
            target = std::string(text);
        } else {
            error = "unknown option " + std::string(option);
            return false;
        }
    }
    return true;
}

}  // namespace f
