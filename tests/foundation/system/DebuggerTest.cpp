/*
 * Checks that every debug channel swallows its message without output or a stop, and that the HUD
 * pointer is only stored and handed back.
 */
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

#include <gtest/gtest.h>

TEST(DebuggerTest, ChannelsAreSilentAndNeverStop) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The text holds % sequences, which would misbehave if it were used as a format string. It
    // counts 13 bytes, checked again at the end.
    const String text("100% of %d %s");
    Debugger::print(text);
    Debugger::warning(text);
    Debugger::error(text);
    Debugger::print("plain");
    Debugger::warning("plain");
    Debugger::error("plain");
    Debugger::hudPrint(text, -1);
    Debugger::hudPrint("hud", 0x00FF00FF);
    Debugger::doAssert(false, "never stops");
    // Fetching the text also ends the capture, so each stream is fetched once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(text.getByteLength(), 13); // the argument is untouched
}

TEST(DebuggerTest, DebugHudPointerIsKept) {
    int hud = 0;
    Debugger::setDebugHud(&hud);
    EXPECT_EQ(Debugger::getDebugHud(), &hud);
    Debugger::setDebugHud(nullptr);
    EXPECT_EQ(Debugger::getDebugHud(), nullptr);
}
