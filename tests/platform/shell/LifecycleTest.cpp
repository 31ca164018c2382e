/*
 * Feeds window events to the application delegate of a NullShell and compares the calls collected
 * by hooks with the expected lists. The delegate moves between active, inactive, background and
 * terminated, and each move has a fixed group of calls; a longer way, such as closing from active,
 * is the groups of its single moves in a row. Launch, a first frame and an emptied call list come
 * before most checks, because some calls are made only for an application that has been
 * initialised. The last tests cover the push token: how it is stored, refused, logged and written
 * as text.
 */
#include "platform/null/NullShell.h"

#include "platform/ShellTestSupport.h"

namespace {

using LifecycleCalls = std::vector<std::string>;

// These groups are compared as whole lists, so the order inside each counts as much as its
// members. Local data is saved on entering the background, hence before any termination.
const LifecycleCalls kResign = {"logApplicationResignActive", "audioPause", "topStatePause"};
const LifecycleCalls kBackground = {"logApplicationDidEnterBackground", "saveLocalData", "app state 0"};
const LifecycleCalls kForeground = {"logApplicationWillEnterForeground", "app state 1",
                           "supportRequestUnreadCount", "supportCheckConversation"};
const LifecycleCalls kActive = {"logApplicationDidBecomeActive", "audioResume", "topStateResume",
                       "scheduleLocalNotifications"};
const LifecycleCalls kTerminate = {"logApplicationWillTerminate", "supportClearMetadata", "app deinit", "app destroyed"};

// Appends the groups in the order given; with no group the result is empty.
LifecycleCalls joinLifecycleCalls(std::initializer_list<LifecycleCalls> groups) {
    LifecycleCalls out;
    for (const LifecycleCalls& group : groups)
        out.insert(out.end(), group.begin(), group.end());
    return out;
}

// The touch table is declared before the shell that refers to it, because members are destroyed in
// reverse order.
class ShellLifecycle : public kvshelltest::ShellEnvironment {
protected:
    f::TouchTable table;
    std::unique_ptr<f::NullShell> shell;

    // Leaves an active shell whose application has been initialised by one frame. The state
    // machine is switched on after that frame, which lets the topState calls appear, and take()
    // then drops all calls made so far.
    void launchAndRunAFrame() {
        shell = std::make_unique<f::NullShell>(table);
        f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls, &table));
        shell->launch();
        shell->step();
        hooks.stateMachine = true;
        hooks.take();
    }
};

// No window event is sent: launch() alone ends in the active state. The list has no
// topStateResume, as no state machine is there yet, and no application call, as none was set.
TEST_F(ShellLifecycle, LaunchReportsActiveItself) {
    shell = std::make_unique<f::NullShell>(table);
    shell->launch();
    const LifecycleCalls expected = {"logApplicationLaunched", "supportInstallDelegate", "supportRequestUnreadCount",
                            "supportCheckConversation", "updateScreenMetrics", "logApplicationDidBecomeActive",
                            "audioResume", "scheduleLocalNotifications"};
    EXPECT_EQ(hooks.take(), expected);
    const auto rating = sinkRecords("rating.jsonl");
    // The settings of the rating prompt are recorded before the launch is counted.
    ASSERT_EQ(rating.size(), 2u);
    EXPECT_EQ(rating[0]["significantEventsUntilPrompt"].asInt(), 2);
    EXPECT_EQ(rating[0]["daysBeforeReminding"].asInt(), 7);
    EXPECT_EQ(rating[1]["event"].asString(), "launched");
    EXPECT_FALSE(rating[1]["canPrompt"].asBool());
    const auto ads = sinkRecords("ads.jsonl");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["event"].asString(), "init");
    EXPECT_TRUE(shell->view.isAnimating());
    EXPECT_EQ(shell->delegate.state(), f::AppDelegate::State::Active);
}

// Each event is judged by the present state. Showing or focusing from the background runs
// foreground and active together, but after a mere loss of focus Restored does nothing: only
// FocusGained makes the shell active again. Close from active passes through resign and background
// first, while from the background it adds just the last group. After it, events are ignored.
TEST_F(ShellLifecycle, WindowEventsGiveTheirSequencesAndRepeatsAreIgnored) {
    using W = f::WindowEvent;
    struct {
        const char* name;
        std::vector<W> events;
        LifecycleCalls expected;
    } const cases[] = {
        {"focus lost twice", {W::FocusLost, W::FocusLost}, kResign},
        {"focus lost, gained", {W::FocusLost, W::FocusGained}, joinLifecycleCalls({kResign, kActive})},
        {"minimise", {W::Minimised, W::Minimised, W::Hidden}, joinLifecycleCalls({kResign, kBackground})},
        {"hide, show", {W::Hidden, W::Shown, W::Shown}, joinLifecycleCalls({kResign, kBackground, kForeground, kActive})},
        {"minimise, restore", {W::Minimised, W::Restored}, joinLifecycleCalls({kResign, kBackground, kForeground, kActive})},
        {"background, focus", {W::Hidden, W::FocusGained}, joinLifecycleCalls({kResign, kBackground, kForeground, kActive})},
        {"show while active", {W::Shown, W::Restored, W::FocusGained}, {}},
        {"inactive, restore", {W::FocusLost, W::Restored}, kResign},
        {"inactive, hide", {W::FocusLost, W::Hidden}, joinLifecycleCalls({kResign, kBackground})},
        {"close", {W::Close, W::FocusGained, W::Close}, joinLifecycleCalls({kResign, kBackground, kTerminate})},
        {"close from background", {W::Minimised, W::Close}, joinLifecycleCalls({kResign, kBackground, kTerminate})},
    };
    for (const auto& c : cases) {
        launchAndRunAFrame();
        for (W event : c.events)
            shell->delegate.handle(event);
        EXPECT_EQ(hooks.take(), c.expected) << c.name;
        // Removes this case's application while the shell that ran it still exists; the next round
        // replaces both. The take() after it drops what the removal recorded.
        f::AppDelegate::setApp(nullptr);
        hooks.take();
    }
}

TEST_F(ShellLifecycle, CloseSavesBeforeTerminatingAndLeavesNoApplication) {
    launchAndRunAFrame();
    // False tells the caller that the shell is finished, as step() does below.
    EXPECT_FALSE(shell->delegate.handle(f::WindowEvent::Close));
    EXPECT_TRUE(shell->delegate.isTerminated());
    EXPECT_EQ(f::AppDelegate::getApp(), nullptr);
    EXPECT_FALSE(shell->view.isAnimating());
    EXPECT_FALSE(shell->step());
    const LifecycleCalls calls = hooks.take();
    // A call that was not made gets the position calls.size(), so a missing save fails the
    // comparison.
    auto position = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
    EXPECT_LT(position("saveLocalData"), position("logApplicationWillTerminate"));
}

// No step() is run, so the application exists but was never initialised. Resigning leaves out
// topStatePause, and closing leaves out "app deinit", while "app state 0" and "app destroyed"
// still come. Closing does not repeat the resign group, since the shell is inactive already.
TEST_F(ShellLifecycle, ResigningBeforeTheFirstFrameCallsNoState) {
    shell = std::make_unique<f::NullShell>(table);
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls, &table));
    shell->launch();
    hooks.take();
    shell->delegate.handle(f::WindowEvent::FocusLost);
    const LifecycleCalls expected = {"logApplicationResignActive", "audioPause"};
    EXPECT_EQ(hooks.take(), expected);
    EXPECT_FALSE(shell->view.isAnimating());
    // Closing before any frame: no deinit of an application never initialised.
    shell->delegate.handle(f::WindowEvent::Close);
    const LifecycleCalls closing = {"logApplicationDidEnterBackground", "saveLocalData", "app state 0",
                           "logApplicationWillTerminate", "supportClearMetadata", "app destroyed"};
    EXPECT_EQ(hooks.take(), closing);
}

// A new token replaces the old one in full, whatever their lengths. One that is too long is
// refused before anything is changed: after the 257 bytes, length 100 and first byte 0xab are
// still there.
TEST_F(ShellLifecycle, DeviceTokenKeptWholeOrRefused) {
    shell = std::make_unique<f::NullShell>(table);
    std::vector<uint8_t> token(32);
    for (size_t i = 0; i < token.size(); ++i)
        token[i] = uint8_t(i);
    // Captured for the first registration alone, so that the log can be compared as a whole: four
    // bytes in hex, then the length.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(shell->delegate.didRegisterForRemoteNotifications(token.data(), token.size()));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged, "My token is: 00010203... (32 bytes)\n") << "the whole token stays out of the log";
    EXPECT_EQ(f::AppDelegate::deviceTokenLength(), 32u);

    std::vector<uint8_t> second(100, 0xab);
    ASSERT_TRUE(shell->delegate.didRegisterForRemoteNotifications(second.data(), second.size()));
    EXPECT_EQ(f::AppDelegate::deviceTokenLength(), 100u);
    EXPECT_EQ(f::AppDelegate::deviceToken()[99], 0xab);

    std::vector<uint8_t> tooLong(257, 0xcd);
    EXPECT_FALSE(shell->delegate.didRegisterForRemoteNotifications(tooLong.data(), tooLong.size()));
    EXPECT_EQ(f::AppDelegate::deviceTokenLength(), 100u);
    EXPECT_EQ(f::AppDelegate::deviceToken()[0], 0xab);
    // After this the length is 0, so the token can be used once per registration.
    f::AppDelegate::consumeDeviceToken();
    EXPECT_EQ(f::AppDelegate::deviceTokenLength(), 0u);

    const auto records = sinkRecords("push.jsonl");
    // The refused token leaves no record. Unlike the log, the record holds all 32 bytes, as 64 hex
    // digits.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["token"].asString(), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
}

// Output comes in words of four bytes, the last one filled up with zeros: 6 bytes become 8, so 01
// 02 ends as "01020000".
TEST(ShellDeviceTokenText, FormatsWholeWordsBigEndian) {
    const uint8_t bytes[] = {0xde, 0xad, 0xbe, 0xef, 0x01, 0x02};
    // Room for 32 bytes as 64 digits and the closing zero.
    char text[65];
    f::formatDeviceToken(bytes, 4, text, sizeof text);
    EXPECT_STREQ(text, "deadbeef");
    f::formatDeviceToken(bytes, 6, text, sizeof text);
    EXPECT_STREQ(text, "deadbeef01020000");
    f::formatDeviceToken(bytes, 0, text, sizeof text);
    EXPECT_STREQ(text, "");
    char small[5];
    // Six bytes need 16 digits and the closing zero, 17 characters in all. With room for 5 the
    // result is an empty string, not a shortened token.
    f::formatDeviceToken(bytes, 6, small, sizeof small);
    EXPECT_STREQ(small, "");
}

}  // namespace
