/*
 * Checks the static f::Platform services and their neighbours (ads, notifications, cloud save, the
 * JSON sink) by what they leave behind. A call goes in through the public functions, and the tests
 * then read the vectors of the recording backend, the calls collected by hooks, or the records in
 * the .jsonl file a service wrote. hooks.take() hands over the calls so far and starts a new list,
 * so some tests call it once just to drop the launch calls. The services hold state between calls,
 * which is why tests reset it or take an instance away before checking the next rule.
 */
#include "platform/cloud/CloudSave.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/null/NullShell.h"

#include "platform/ShellTestSupport.h"

namespace {

// Stands in for the system: it opens nothing and notes each request in order. openUrl() answers
// true whatever the address, so a false from f::Platform::openUrl() comes from the platform's own
// check, not from here.
class ShellRecordingBackend : public f::PlatformBackend {
public:
    std::vector<std::string> opened;
    std::vector<bool> screenSaver;
    bool openUrl(const char* url) override {
        opened.emplace_back(url);
        return true;
    }
    void setScreenSaverEnabled(bool enabled) override { screenSaver.push_back(enabled); }
};

// The backend is a member of the fixture and is registered by raw pointer, so it must be
// registered after the base set-up and taken out again before the fixture is destroyed.
class ShellPlatformServices : public kvshelltest::ShellEnvironment {
protected:
    ShellRecordingBackend backend;
    void SetUp() override {
        kvshelltest::ShellEnvironment::SetUp();
        f::Platform::setBackend(&backend);
    }
    void TearDown() override {
        // Unregistered first, in the reverse order of SetUp(), so that the base tear-down runs
        // with no pointer to this fixture's backend left in the platform.
        f::Platform::setBackend(nullptr);
        kvshelltest::ShellEnvironment::TearDown();
    }
};

// An address needs a web scheme in either case, something after the slashes and no line break.
// Null and empty input are refused without a crash.
TEST_F(ShellPlatformServices, OnlyWebLinksLeaveTheProcess) {
    struct {
        const char* url;
        bool opened;
    } const cases[] = {
        {"https://example.org/page?a=1", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"; rm -rf ~", false},
        {"https:", false},
        {"https://", false},
        {"https://example.org/\nsecond", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f::Platform::openUrl(c.url), c.opened) << (c.url ? c.url : "null");
    // Just two of the ten addresses reach the backend, unchanged: the capital letters of "HTTP"
    // are accepted but not rewritten.
    const std::vector<std::string> expected = {"https://example.org/page?a=1", "HTTP://example.org"};
    EXPECT_EQ(backend.opened, expected);
    backend.opened.clear();
    // The first address has a scheme of its own and is not handed to the backend; the web address
    // is opened in its place and the call still reports success.
    EXPECT_TRUE(f::Platform::openUrlWithFallback("korvane://home", "https://example.org/web"));
    EXPECT_EQ(backend.opened, std::vector<std::string>{"https://example.org/web"});
    // Ten cases and one call with a fallback make eleven records, although just three addresses
    // were opened: refused ones are recorded too.
    EXPECT_EQ(sinkRecords("urls.jsonl").size(), 11u);
}

// One alert can be up at a time, and a later one is dropped, not queued: after "First" is pressed
// away nothing takes its place. A button is named by its index on screen, while the hook receives
// the number given with its label.
TEST_F(ShellPlatformServices, SecondAlertWhileOneIsUpIsIgnored) {
    f::Platform::showSystemAlert("First", "one", "OK", 11);
    f::Platform::showSystemAlert("Second", "two", "OK", 22);
    f::Platform::showSystemAlert3("Third", "three", "Last", 3, "A", 1, nullptr, 2);
    // "First" has a single button, so index 1 is out of range. It is refused and the alert stays
    // up, which the next press proves.
    EXPECT_FALSE(f::Platform::pressAlertButton(1));
    EXPECT_TRUE(f::Platform::pressAlertButton(0));
    EXPECT_FALSE(f::Platform::pressAlertButton(0));  // nothing up any more
    EXPECT_EQ(hooks.take(), std::vector<std::string>{"onSystemAlertButton 11"});

    // The label passed first is shown last and the null label is left out, so the buttons are "A"
    // (1) and "Last" (3). Index 1 therefore reports 3.
    f::Platform::showSystemAlert3("Third", "three", "Last", 3, "A", 1, nullptr, 2);
    ASSERT_EQ(f::Platform::alertButtons().size(), 2u);
    EXPECT_EQ(f::Platform::alertButtons()[0].title, "A");
    EXPECT_EQ(f::Platform::alertButtons()[1].title, "Last");
    EXPECT_TRUE(f::Platform::pressAlertButton(1));
    EXPECT_EQ(hooks.take(), std::vector<std::string>{"onSystemAlertButton 3"});
    const auto records = sinkRecords("alerts.jsonl");
    // Two alerts shown and two presses accepted make four records. The dropped alerts and the
    // refused presses add none, so "Third" sits at index 2.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["title"].asString(), "First");
    EXPECT_EQ(records[2]["title"].asString(), "Third");
}

TEST_F(ShellPlatformServices, UpdateAlertOffersSupportFromTheSecondShowingOnElevenOnly) {
    struct {
        const char* version;
        bool supportSecondTime;
        bool extraText;
    } const cases[] = {{"11.4", true, true}, {"12.0", false, true}, {"10.3", false, false}};
    for (const auto& c : cases) {
        // Forgets the showings of the case before; without it the first alert of this case would
        // count as a later one and could offer support already.
        f::Platform::reset();
        f::setSystemVersion(c.version);
        f::Platform::showUpdateAlert(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(f::Platform::alertButtons().size(), 1u) << c.version;
        EXPECT_EQ(f::Platform::alertButtons()[0].title, "Update") << c.version;
        // The alert has to be pressed away, or the next one would be ignored as a second alert
        // while one is up.
        f::Platform::pressAlertButton(0);
        // The title holds a backslash and an n as two characters; the record checked below has a
        // real line break in their place.
        f::Platform::showUpdateAlert("New\\nversion", nullptr, "", nullptr);
        ASSERT_EQ(f::Platform::alertButtons().size(), c.supportSecondTime ? 2u : 1u) << c.version;
        if (c.supportSecondTime) {
            EXPECT_EQ(f::Platform::alertButtons()[1].title, "Support");
        }
        // Presses the last button: "Support" at index 1 on 11.4, "Update" at index 0 on the other
        // two. That is why openSupport is reported once for three versions.
        f::Platform::pressAlertButton(int(f::Platform::alertButtons().size()) - 1);
    }
    EXPECT_EQ(hooks.take(), std::vector<std::string>{"openSupport 87"});
    const auto records = sinkRecords("alerts.jsonl");
    // The 11.4 run: first showing with the default texts, then the given title.
    EXPECT_EQ(records[0]["title"].asString(), "Update is available!");
    EXPECT_NE(records[0]["message"].asString().find("Updates tab"), std::string::npos);
    EXPECT_EQ(records[2]["title"].asString(), "New\nversion");
    // 10.3 appends no extra text.
    EXPECT_EQ(records[records.size() - 2]["message"].asString(), "Awesomeness! A new version of the game is available.");
    // The update button opened the store page.
    EXPECT_FALSE(backend.opened.empty());
}

// Two separate reasons keep the update alert away: a support press not long ago, and a support
// screen that is open now. The reset() between them removes the first, so that the second is
// tested alone.
TEST_F(ShellPlatformServices, UpdateAlertWaitsAfterSupportAndWhileSupportIsOpen) {
    f::setSystemVersion("11.4");
    f::Platform::showUpdateAlert(nullptr, nullptr, nullptr, nullptr);
    f::Platform::pressAlertButton(0);
    // Support is offered from the second showing on, so this one is needed before index 1 can be
    // pressed.
    f::Platform::showUpdateAlert(nullptr, nullptr, nullptr, nullptr);
    f::Platform::pressAlertButton(1);  // Support
    f::Platform::showUpdateAlert(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(f::Platform::isAlertShown());  // within 2000 ms of the support press
    f::Platform::reset();
    hooks.supportOpen = true;
    f::Platform::showUpdateAlert(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(f::Platform::isAlertShown());
}

// Twelve calls up to the first reading give nine records: seven named kinds in rising order of
// kind, then two alert sounds. The other three calls leave nothing.
TEST_F(ShellPlatformServices, HapticsByKindAndSystem) {
    for (int kind = 0; kind <= 8; ++kind)
        f::Platform::haptic(kind);
    f::setSystemVersion("9.3");
    f::Platform::haptic(1);
    f::Platform::vibrate();
    f::setSystemVersion("10.0");
    f::Platform::vibrate();
    const auto records = sinkRecords("haptics.jsonl");
    ASSERT_EQ(records.size(), 9u);
    const char* kinds[] = {"success", "error", "warning", "heavy", "medium", "light", "selection"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(records[size_t(i)]["kind"].asString(), kinds[i]);
    EXPECT_EQ(records[7]["call"].asString(), "alert-sound");
    EXPECT_EQ(records[8]["call"].asString(), "alert-sound");
    // The version is looked up at each call, so the same vibrate() that gave "alert-sound" on 10.0
    // gives "system-sound" here.
    f::setSystemVersion("8.4");
    f::Platform::vibrate();
    EXPECT_EQ(sinkRecords("haptics.jsonl").back()["call"].asString(), "system-sound");
}

TEST_F(ShellPlatformServices, IdleTimerTogglesTheScreenSaverAndWebViewsAreCounted) {
    f::Platform::setIdleTimerDisabled(true);
    f::Platform::setIdleTimerDisabled(false);
    // The sense is turned round: a disabled idle timer means the screen saver is switched off, so
    // true arrives as false.
    EXPECT_EQ(backend.screenSaver, (std::vector<bool>{false, true}));
    f::Platform::showWebView("https://example.org/news", true, 1, 2, 300, 200);
    f::Platform::showWebView("https://example.org/more", false, 0, 0, 10, 10);
    EXPECT_EQ(f::Platform::webViewCount(), 2);
    f::Platform::closeWebViews();
    EXPECT_EQ(f::Platform::webViewCount(), 0);
    const auto records = sinkRecords("urls.jsonl");
    // Two views opened and one call that closes both make three records.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0]["reload"].asBool());
    // The frame is stored as x, y, width, height, so index 2 of (1, 2, 300, 200) is the width.
    EXPECT_EQ(records[0]["frame"][2].asFloat(), 300.0f);
}

// An ad must be ready to be shown, is not ready while it is shown, and is ready again after any of
// the three results, which the next round of the loop relies on. The boost shows up as one hook
// call.
TEST_F(ShellPlatformServices, SkippedAdBoostsLikeCompletedAndErrorDoesNot) {
    f::NullShell shell;
    shell.launch();
    // Drops the calls made by the launch, since the loop counts calls.
    hooks.take();
    const std::pair<f::AdFinishState, bool> cases[] = {
        {f::AdFinishState::Completed, true}, {f::AdFinishState::Skipped, true}, {f::AdFinishState::Error, false}};
    for (auto [state, boost] : cases) {
        ASSERT_TRUE(f::Platform::isAdReady("rewardedVideo"));
        f::Platform::showAd("rewardedVideo");
        EXPECT_FALSE(f::Platform::isAdReady("rewardedVideo"));
        shell.controller.onAdFinished(state);
        EXPECT_EQ(hooks.take().size(), boost ? 1u : 0u);
    }
    // A finish with no ad shown grants nothing.
    shell.controller.onAdFinished(f::AdFinishState::Completed);
    EXPECT_TRUE(hooks.take().empty());
    shell.controller.setAdReady(false);
    f::Platform::showAd("rewardedVideo");
    EXPECT_FALSE(shell.controller.isShowingAd());
    const auto records = sinkRecords("ads.jsonl");
    // One "init", then a show and a finish for each of three ads: 1 + 3 * 2 = 7. The stray finish
    // and the show without a ready ad add nothing. Index 4 is the second finish, and index 5 the
    // third show, whose ordinal is 2 because counting starts at 0.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0]["event"].asString(), "init");
    EXPECT_EQ(records[5]["ordinal"].asInt(), 2);
    EXPECT_EQ(records[4]["state"].asString(), "skipped");
}

// The edge gesture is static state, shared by all controllers, so the first shell lives in its own
// block and is gone before the second device is set up.
TEST_F(ShellPlatformServices, EdgeGestureOnlyWithRecognizerAndForceTouchFromNine) {
    f::DeviceProfile::detect("iPhone10,3");
    {
        f::NullShell shell;
        shell.launch();  // no inset: no recognizer
        // Asking changes the answer: the first call gives true and the second false.
        EXPECT_TRUE(shell.controller.defersBottomEdge());
        EXPECT_FALSE(shell.controller.defersBottomEdge());
        shell.controller.handlePan(1);
        EXPECT_FALSE(f::RootViewController::edgeGestureActive());
    }
    f::DeviceProfile::reset();
    f::DeviceProfile::detect("iPad6,3");
    f::NullShell tablet;
    f::AppDelegate::LaunchOptions options;
    options.forceTouch = true;
    tablet.launch(options);
    EXPECT_TRUE(f::RootViewController::forceTouchAvailable());
    tablet.controller.handlePan(1);
    EXPECT_TRUE(f::RootViewController::edgeGestureActive());
    // While the edge gesture is active a new touch is not entered in the table, so looking it up
    // gives -1.
    tablet.view.touchesBegan(1, 0, 0, 0.5f);
    EXPECT_EQ(tablet.view.touches().entryOf(1), -1);
    // State 2 keeps the gesture that 1 began; 4 ends it.
    tablet.controller.handlePan(2);
    EXPECT_TRUE(f::RootViewController::edgeGestureActive());
    tablet.controller.handlePan(4);
    EXPECT_FALSE(f::RootViewController::edgeGestureActive());
    // The trait change reports force touch as present, yet on 8.4 it still counts as unavailable.
    f::setSystemVersion("8.4");
    tablet.controller.traitCollectionDidChange(true);
    EXPECT_FALSE(f::RootViewController::forceTouchAvailable());
}

// Without an instance, scheduling and cancelling do nothing. With one, each notification is kept
// in a file that loadScheduled() reads back in the order of scheduling.
TEST_F(ShellPlatformServices, NotificationsOnlyAfterCreateAndKeptOnDisk) {
    f::LocalNotification::setInstance(nullptr);
    f::LocalNotification::schedule("early", 10);
    f::LocalNotification::cancelAll();
    EXPECT_TRUE(sinkRecords("notifications.jsonl").empty());

    f::NullShell shell;
    f::LocalNotification::create();
    EXPECT_EQ(f::AppDelegate::deviceTokenLength(), 32u);
    // Copied before the second create(), so that the comparison below does not set the same memory
    // against itself.
    const std::vector<uint8_t> token(f::AppDelegate::deviceToken(), f::AppDelegate::deviceToken() + 32);
    f::LocalNotification::create();  // the same install keeps its token
    EXPECT_EQ(std::vector<uint8_t>(f::AppDelegate::deviceToken(), f::AppDelegate::deviceToken() + 32), token);

    f::LocalNotification::scheduleWithTitle("Chest", "is open", 60);
    f::LocalNotification::schedule("Come back", -5);
    // On 8.1 the title has no field of its own: it is put in front of the body with a space,
    // giving "Old system" and an empty title.
    f::setSystemVersion("8.1");
    f::LocalNotification::scheduleWithTitle("Old", "system", 0);
    auto kept = f::LocalNotificationDesktop::loadScheduled();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].title, "Chest");
    EXPECT_EQ(kept[0].body, "is open");
    EXPECT_EQ(kept[1].title, "");
    EXPECT_EQ(kept[2].title, "");
    EXPECT_EQ(kept[2].body, "Old system");
    // The delays are 60 and -5, and 60 - (-5) = 65: a negative delay is kept as it is, not raised
    // to zero.
    EXPECT_EQ(kept[0].fireTime - kept[1].fireTime, 65);

    f::LocalNotification::cancelAll();
    EXPECT_TRUE(f::LocalNotificationDesktop::loadScheduled().empty());
    EXPECT_EQ(f::LocalNotificationDesktop::badgeNumber(), 0);
    f::LocalNotification::setInstance(nullptr);
}

// One bad entry makes the whole file read as empty. The long text is valid JSON, an empty array
// with 2 << 20 (2097152) spaces in it, so its size alone gets it refused.
TEST_F(ShellPlatformServices, DamagedNotificationFileReadsAsEmptyAndIsReported) {
    const std::string texts[] = {"{not json", "[{\"body\": 3}]", "{}", "[{\"body\":\"x\",\"fireTime\":\"soon\"}]",
                                 "[{\"fireTime\": 5}]", "[" + std::string(2 << 20, ' ') + "]",
                                 std::string(200, '[') + std::string(200, ']')};
    for (const std::string& text : texts) {
        ASSERT_EQ(f::File::writeWholeFile("notifications.json", f::File::LocationDocuments, text.data(), text.size()), 0);
        // Set anew for every text, so that a true from the one before cannot stand in for this
        // one's report.
        bool damaged = false;
        EXPECT_TRUE(f::LocalNotificationDesktop::loadScheduled(&damaged).empty()) << text;
        EXPECT_TRUE(damaged) << text;
    }
}

// Saves count only between create() and destroy(), and a second destroy() is harmless: one start,
// five saves and one stop make seven records.
TEST_F(ShellPlatformServices, EverySaveFileWriteGivesOneCloudSaveAndNoKey) {
    kv::CloudSave::save();  // before create: nothing
    kv::CloudSave::create();
    ASSERT_NE(kv::CloudSave::instance(), nullptr);
    EXPECT_FALSE(static_cast<kv::CloudSaveDesktop*>(kv::CloudSave::instance())->isObserving());
    for (int i = 0; i < 5; ++i)
        kv::CloudSave::save();
    kv::CloudSave::destroy();
    kv::CloudSave::destroy();
    kv::CloudSave::save();
    EXPECT_EQ(kv::CloudSave::instance(), nullptr);
    const auto records = sinkRecords("cloud.jsonl");
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records.front()["event"].asString(), "start");
    EXPECT_EQ(records.back()["event"].asString(), "stop");
    for (size_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(records[i]["event"].asString(), "save");
        // The event name is the only member of the record.
        EXPECT_EQ(records[i].size(), 1u);  // no key, no value
    }
}

// The text has a line break, quotes and a two-byte UTF-8 letter. The line break must be escaped in
// the file, or one record would cover two lines and not be read back as one.
TEST_F(ShellPlatformServices, SinkWritesOneLinePerRecordAndNothingWithoutFolder) {
    const f::JsonLinesSink sink("plain.jsonl");
    Json::Value record;
    record["text"] = "line\nbreak \"quoted\" \xc3\xa9";
    EXPECT_TRUE(sink.write(record));
    EXPECT_TRUE(sink.write(record));
    const auto records = sinkRecords("plain.jsonl");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["text"].asString(), record["text"].asString());
    // This reaches a sink that already exists, so the folder is looked up at each write and not
    // kept from construction.
    f::JsonLinesSink::setFolder("");
    EXPECT_FALSE(sink.write(record));
    EXPECT_EQ(sink.path(), "");
}

}  // namespace
