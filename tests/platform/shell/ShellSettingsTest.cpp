/*
 * Checks that the shell's command line turns into settings and that bad options are refused with a
 * message. A small helper puts a program name ahead of the options and runs the parser. One test
 * reads back the fields of a good line, and the other feeds in one bad line at a time.
 */
#include "platform/shell/ShellSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool parseSettingsLine(std::vector<const char*> args, f::ShellSettings& settings, std::string& error) {
    // As in main, entry 0 is the program name and options start at 1. The list is taken by value,
    // so the insert leaves the caller's copy alone.
    args.insert(args.begin(), "shell");
    return f::parseShellArguments(int(args.size()), args.data(), settings, error);
}

TEST(ShellSettingsParse, ReadsEveryOption) {
    f::ShellSettings settings;
    std::string error;
    ASSERT_TRUE(parseSettingsLine({"--width", "800", "--height", "600", "--headless", "--model", "iPad3,4",
                                   "--system-version", "11.4", "--safe-area", "10,44,34,44.5", "--multisampling",
                                   "off", "--force-touch", "--sink-folder", "/tmp/s", "--script", "a.txt",
                                   "--record-input", "b.txt", "--frames", "120", "--bundle-version", "7"},
                                  settings, error))
        << error;
    EXPECT_EQ(settings.width, 800);
    EXPECT_EQ(settings.height, 600);
    EXPECT_TRUE(settings.isHeadless());
    EXPECT_EQ(settings.model, "iPad3,4");
    EXPECT_EQ(settings.systemVersion, "11.4");
    // The safe area reads top first, bottom third, right fourth; 44.5 shows that fractions are
    // kept.
    EXPECT_EQ(settings.insets.top, 10);
    EXPECT_EQ(settings.insets.bottom, 34);
    EXPECT_EQ(settings.insets.right, 44.5);
    EXPECT_EQ(settings.multisampling, 0);
    EXPECT_TRUE(settings.forceTouch);
    EXPECT_EQ(settings.sinkFolder, "/tmp/s");
    EXPECT_EQ(settings.scriptFile, "a.txt");
    EXPECT_EQ(settings.recordInput, "b.txt");
    EXPECT_EQ(settings.maxFrames, 120);
    EXPECT_EQ(settings.bundleVersion, "7");
    // A fresh object shows the size used when no option gives one.
    f::ShellSettings defaults;
    EXPECT_EQ(defaults.width, 1334);
    EXPECT_EQ(defaults.height, 750);
}

TEST(ShellSettingsParse, RefusesBadValues) {
    const std::vector<std::vector<const char*>> cases = {
        {"--width"}, {"--width", "12"}, {"--width", "1e3"}, {"--height", "99999"}, {"--frames", "0"},
        {"--multisampling", "maybe"}, {"--safe-area", "1,2,3"}, {"--safe-area", "1,2,3,4,5"},
        {"--safe-area", "1,2,-3,4"}, {"--safe-area", "1,2,nan,4"}, {"--script", ""}, {"--colour", "red"},
    };
    for (const auto& args : cases) {
        // Made anew for each case, so an error left by an earlier line cannot pass for this one's.
        f::ShellSettings settings;
        std::string error;
        EXPECT_FALSE(parseSettingsLine(args, settings, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
