/*
 * Checks the parts of the server connection that work without a server: version parsing, the
 * connection monitor, the mapping of status codes and the system alerts. The parsers and the
 * mapping are plain functions, mostly tested with tables. The monitor remembers what it has
 * reported, so cases that must not affect each other use a fresh one, and a recording sink shows
 * its output. The alerts live in static state, with a presenter and a handler that the test sets
 * and must remove again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/server/ConnectionMonitor.h"
#include "app/server/ServerEvents.h"
#include "app/server/VersionInfo.h"

namespace {

// Passes the length along with the bytes, so the end of the text is given by its size and not by a
// closing zero.
kv::ClientVersions parseVersionText(const std::string& text)
{
    return kv::parseVersionFile(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(ServerVersionFile, KeysDigitsAndSaturation)
{
    // The fields do not carry the file's key names: "version" fills major and "minor" fills
    // content.
    struct Case {
        std::string text;
        int32_t major, content, build;
    };
    // In the row with leading zeros the 16 characters that count are fifteen zeros and a 1, hence
    // 1 and not 12345. In the row with 200 spaces the key lies beyond the cut, so nothing is set.
    const Case cases[] = {
        {"version=3\nminor=12\nbuild=456\n", 3, 12, 456},
        {"build=7\nother=9\nversion=2", 2, 0, 7},        // no final newline, unknown line
        {"version=12abc\nminor=x1\n", 12, 0, 0},         // digits stop at the first other byte
        {"version=9999999999999999\n", 0x7FFFFFFF, 0, 0},  // 16 digits saturate
        {"version=00000000000000012345\n", 1, 0, 0},     // only 16 characters count
        {"minor=5\n" + std::string(1000, 'x') + "\nbuild=8\n", 0, 5, 8},
        {std::string(200, ' ') + "version=4\n", 0, 0, 0},  // an overlong line is cut, not run into the next
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const kv::ClientVersions v = parseVersionText(c.text);
        EXPECT_EQ(v.major, c.major) << c.text.substr(0, 40);
        EXPECT_EQ(v.content, c.content) << c.text.substr(0, 40);
        EXPECT_EQ(v.build, c.build) << c.text.substr(0, 40);
    }
    // The line buffer cuts the value of an overlong key line but keeps its start.
    const kv::ClientVersions cut = parseVersionText("build=" + std::string(300, '7') + "\n");
    // Sixteen sevens are already far above 2147483647, so the value saturates although the line
    // was cut.
    EXPECT_EQ(cut.build, 0x7FFFFFFF);
}

TEST(ServerVersionFile, ContentHashAndVersionText)
{
    const std::string good = R"({"sha":"abc123","other":1})";
    EXPECT_EQ(kv::parseContentHash(reinterpret_cast<const uint8_t*>(good.data()), good.size()), "abc123");
    // Empty input, a value that is not a string, broken JSON, a missing key and very deep nesting
    // all end in the same fallback text.
    for (const std::string& bad : {std::string(), std::string("{\"sha\":5}"), std::string("[1,2"), std::string("{}"),
                                   std::string(5000, '[')}) {
        EXPECT_EQ(kv::parseContentHash(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), "FileNotFound");
    }
    // The middle version field, 9, does not appear in the text; the last number comes from the
    // separate argument.
    EXPECT_EQ(kv::formatVersionString("1.2", "77", kv::ClientVersions{3, 9, 456}, 12), "1.2 (77) - 3.456.12");
}

// Events and keep-alive reports share one list, so their order is kept. Lag icons and drops are
// only counted, and the icon's flags are ignored.
class MonitorRecordingSink : public kv::ConnectionMonitor::Sink {
public:
    void reportEvent(const char* name, int32_t duration) override
    {
        events.push_back(std::string(name) + " " + std::to_string(duration));
    }
    void reportKeepAlive(int32_t rtt, int32_t age) override
    {
        events.push_back("Keep Alive " + std::to_string(rtt) + " " + std::to_string(age));
    }
    void showLagIcon(bool, bool, bool) override { ++lagIcons; }
    void dropConnection() override { ++drops; }
    std::vector<std::string> events;
    int lagIcons = 0;
    int drops = 0;
};

TEST(ServerConnectionMonitor, KeepAliveEventsOncePerCrossing)
{
    kv::ConnectionMonitor monitor;
    MonitorRecordingSink sink;
    // The arguments are age, round-trip time and whether a battle runs. 5000 is below the first
    // step, 12000 crosses 10000 and is reported, and 12500 is still past the same step and stays
    // silent.
    monitor.update(5000, 100, false, sink);
    monitor.update(12000, 100, false, sink);
    monitor.update(12500, 100, false, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"Keep Alive > 10000 12000"}));
    // A jump across several steps reports the highest only.
    sink.events.clear();
    monitor.update(31000, 100, true, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"Keep Alive > 30000 31000"}));
    // An answer arrives: the ping is reported by size.
    sink.events.clear();
    // The age falling from 31000 to 100 is what marks the answer; 1200 is then named by the step
    // it passed, 1000.
    monitor.update(100, 1200, true, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"Ping > 1000 1200"}));
}

TEST(ServerConnectionMonitor, LagIconAndDisconnect)
{
    struct Case {
        int32_t age, rtt;
        bool battle;
        int icons;
    };
    // The rows test each limit from both sides, and the limit itself counts: a round trip of 1500
    // in battle or 10000 outside it, and an age of 10000.
    const Case cases[] = {
        {100, 1499, true, 0}, {100, 1500, true, 1}, {100, 9999, false, 0}, {100, 10000, false, 1},
        {9999, 100, false, 0}, {10000, 100, false, 1},
    };
    for (const Case& c : cases) {
        kv::ConnectionMonitor monitor;
        MonitorRecordingSink sink;
        monitor.update(c.age, c.rtt, c.battle, sink);
        EXPECT_EQ(sink.lagIcons, c.icons) << c.age << " " << c.rtt;
    }
    kv::ConnectionMonitor monitor;
    MonitorRecordingSink sink;
    // 39000 is below the limit; 40000, 40100 and 40200 each ask for a drop, which makes three.
    for (int32_t age : {39000, 40000, 40100, 40200}) {
        monitor.update(age, 100, false, sink);
    }
    EXPECT_EQ(sink.drops, 3) << "every frame past 40 s in the menus";
    int lagReports = 0;
    // Counts the entries that start with this name: the drop is asked for again on each update,
    // but the report is made once.
    for (const std::string& e : sink.events) {
        lagReports += e.rfind("Lag Disconnect", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(lagReports, 1);
    kv::ConnectionMonitor battleMonitor;
    MonitorRecordingSink battleSink;
    for (int32_t age : {39000, 40000, 60000}) {
        battleMonitor.update(age, 100, true, battleSink);
    }
    EXPECT_EQ(battleSink.drops, 0) << "never in battle";
}

TEST(ServerConnectionMonitor, PeriodicKeepAliveReport)
{
    kv::ConnectionMonitor monitor;
    MonitorRecordingSink sink;
    std::vector<int32_t> at;
    for (int32_t frame = 1; frame <= 6000; ++frame) {
        const size_t before = sink.events.size();
        // Age and round trip stay below every reporting step, so a new entry can only be the
        // periodic report. The first comes at update 420 and the next ones 2700 apart: 3120 and
        // 5820.
        monitor.update(100, 50, false, sink);
        if (sink.events.size() > before) {
            at.push_back(frame);
        }
    }
    EXPECT_EQ(at, (std::vector<int32_t>{420, 3120, 5820}));
}

TEST(ServerConnectionStatus, CodesMapToStatesAlertsOrNothing)
{
    using A = kv::ConnectionStatusAction;
    struct Case {
        int32_t code;
        A::Kind kind;
        int32_t value;
    };
    // The value is the new client state or the alert's number, and 0 where the action needs
    // neither.
    const Case cases[] = {
        {4, A::SetClientState, 5}, {5, A::SetClientState, 6}, {7, A::SetClientState, 6},
        {6, A::SetClientState, 7}, {8, A::SetClientState, 8}, {9, A::ShowAlert, 7},
        {10, A::ShowAlert, 6},     {14, A::ShowAlert, 5},     {11, A::Ignore, 0},
        {12, A::Ignore, 0},        {13, A::Ignore, 0},        {3, A::ConnectionLost, 0},
        {2, A::SetClientState, 5},
    };
    for (const Case& c : cases) {
        // Mode 2 and client state 1 throughout. Code 2 gives state 5 here, but offline mode below,
        // where the mode is 0.
        const A a = kv::connectionStatusAction(c.code, 2, 1);
        EXPECT_EQ(a.kind, c.kind) << c.code;
        EXPECT_EQ(a.value, c.value) << c.code;
    }
    EXPECT_EQ(kv::connectionStatusAction(2, 0, 1).kind, A::OfflineMode);
    EXPECT_EQ(kv::connectionStatusAction(3, 0, 3).kind, A::Ignore) << "offline mode ignores a lost connection";
}

class AlertScriptedPresenter : public kv::SystemAlerts::Presenter {
public:
    bool present(int32_t kind, const kv::SystemAlertTexts&) override
    {
        // Noted even when the alert is refused, so the list counts attempts and not alerts on
        // screen.
        shown.push_back(kind);
        return available;
    }
    bool available = true;
    std::vector<int32_t> shown;
};

class AlertRecordingHandler : public kv::SystemAlerts::Handler {
public:
    void openNoticePage() override { calls.push_back("page"); }
    void acceptNotice() override { calls.push_back("accept"); }
    void reportFailedLogin(const char* reason) override { calls.push_back(reason); }
    void reportAnotherDeviceDisconnect() override { calls.push_back("another"); }
    void dropConnection() override { calls.push_back("drop"); }
    std::vector<std::string> calls;
};

TEST(ServerSystemAlerts, AnswersAndAnAlertThatCouldNotBeShownYet)
{
    AlertScriptedPresenter presenter;
    AlertRecordingHandler handler;
    kv::SystemAlerts::setPresenter(&presenter);
    kv::SystemAlerts::setHandler(&handler);

    presenter.available = false;
    // Show tries the presenter at once and is refused, the first update is refused too, and the
    // second succeeds: three attempts with kind 4.
    kv::SystemAlerts::show(4);
    EXPECT_TRUE(kv::SystemAlerts::isShown());
    EXPECT_TRUE(kv::SystemAlerts::isPending());
    kv::SystemAlerts::update();
    presenter.available = true;
    kv::SystemAlerts::update();
    EXPECT_FALSE(kv::SystemAlerts::isPending());
    EXPECT_EQ(presenter.shown, (std::vector<int32_t>{4, 4, 4}));
    // The button closes the alert and makes three handler calls, with the failed login reported
    // before the connection is dropped.
    kv::SystemAlerts::onButton(0);
    EXPECT_FALSE(kv::SystemAlerts::isShown());
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"Account Another Device", "another", "drop"}));

    handler.calls.clear();
    // For kind 3, button 1 opens the page and button 0 accepts. Kind 1 closes without any handler
    // call.
    kv::SystemAlerts::show(3);
    kv::SystemAlerts::onButton(1);
    kv::SystemAlerts::show(3);
    kv::SystemAlerts::onButton(0);
    kv::SystemAlerts::show(1);
    kv::SystemAlerts::onButton(0);
    kv::SystemAlerts::show(9);  // no such alert
    EXPECT_FALSE(kv::SystemAlerts::isShown());
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"page", "accept"}));
    ASSERT_NE(kv::systemAlertTexts(3), nullptr);
    EXPECT_EQ(kv::systemAlertTexts(3)->secondButton, 704);
    // A kind without an alert gives null, so callers must check before reading the texts.
    EXPECT_EQ(kv::systemAlertTexts(0), nullptr);

    // Both objects are local to this test, so the static pointers to them are cleared before they
    // are destroyed.
    kv::SystemAlerts::setPresenter(nullptr);
    kv::SystemAlerts::setHandler(nullptr);
    kv::SystemAlerts::reset();
}

}  // namespace
