/*
 * Checks how the server hooks turn session callbacks into calls on a target. A recording target
 * writes down what it is asked to do, so a test sets the client state, fires a callback and
 * compares the list. The hooks are reached through static functions and the callbacks through the
 * session, so both outlive a test and the fixture takes them down afterwards. The mode given to
 * install decides how a refused or lost connection and a version question are answered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/server/ServerEvents.h"
#include "app/server/ServerHooks.h"
#include "app/server/VersionInfo.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/transport/RawMessage.h"

namespace {

// Leaves restoring a state and server commands to the base class, whose answers the first test
// reads.
class HooksRecordingTarget : public kv::ServerHookTarget {
public:
    // Tests write this directly to choose a case; only a change through setClientState leaves an
    // entry in calls.
    int32_t state = 0;
    std::vector<std::string> calls;
    int32_t clientState() override { return state; }
    void setClientState(int32_t s) override
    {
        state = s;
        calls.push_back("state " + std::to_string(s));
    }
    void tickHome() override { calls.push_back("tick home"); }
    void tickBattle() override { calls.push_back("tick battle"); }
    // The two checksums differ from each other and from 0, so a result shows which one was asked,
    // if either.
    int32_t homeChecksum() override { return 11; }
    int32_t battleChecksum() override { return 22; }
    // The message is owned here and destroyed on return; only its type is kept.
    void onRawMessage(std::unique_ptr<RawMessage> m) override { calls.push_back("raw " + std::to_string(m->getType())); }
    void connectionLost() override { calls.push_back("lost"); }
    void dropConnection() override { calls.push_back("drop"); }
    void reportEvent(const char* name) override { calls.push_back(name); }
    void showToast(const char* text, int32_t style) override
    {
        calls.push_back(std::string("toast ") + std::to_string(style) + " " + text);
    }
    void showAlert(int32_t kind) override { calls.push_back("alert " + std::to_string(kind)); }
};

class ServerHooksFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hooks hold the address of target, a member of this fixture, so they must let go
        // before it is destroyed. This also runs when an assertion ended the test early.
        kv::ServerHooks::uninstall();
        Zenthar::clearCallbacks();
    }
    HooksRecordingTarget target;
};

TEST_F(ServerHooksFixture, InstallRegistersTheGameHooksWithTheSession)
{
    // Starts from no callbacks, so those found below were set by install.
    Zenthar::clearCallbacks();
    kv::ServerHooks::install(&target, 2);
    const Zenthar::SessionCallbacks& cb = Zenthar::getCallbacks();
    // An assertion rather than an expectation, because the rest of the test calls these.
    ASSERT_TRUE(cb.logicTick && cb.checksum && cb.sessionEvent && cb.rawMessage && cb.restoreState && cb.serverCommand);
    // The base target refuses states and leaves commands unhandled.
    const uint8_t byte = 0;
    EXPECT_EQ(cb.restoreState(&byte, 1, 1), -1);
    EXPECT_EQ(cb.serverCommand(Zenthar::ServerCommandRecord{1, &byte, 1, 0, 0}, 2), 1);

    // Tick and checksum follow the client state.
    struct Case {
        int32_t state;
        const char* tick;
        int32_t checksum;
    };
    // A null tick means no call at all. State 2 must give "tick battle" and 22, while states 0 and
    // 3 tick nothing and have checksum 0.
    const Case cases[] = {{0, nullptr, 0}, {1, "tick home", 11}, {2, "tick battle", 22}, {3, nullptr, 0}};
    for (const Case& c : cases) {
        target.state = c.state;
        target.calls.clear();
        cb.logicTick();
        EXPECT_EQ(target.calls.size(), c.tick ? 1u : 0u) << c.state;
        if (c.tick) {
            EXPECT_EQ(target.calls[0], c.tick);
        }
        EXPECT_EQ(cb.checksum(), c.checksum) << c.state;
    }

    target.calls.clear();
    cb.rawMessage(std::make_unique<RawMessage>(24101, 0, nullptr, 0));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"raw 24101"}));

    // Login values keep the server's data version.
    EXPECT_EQ(kv::ServerHooks::serverDataVersion(), -1);
    // Before this the version reads -1. Event kind 3 carries two values, here 4 and 57, that are
    // read back separately.
    cb.sessionEvent(3, 4, 57);
    EXPECT_EQ(kv::ServerHooks::serverDataVersionFirst(), 4);
    EXPECT_EQ(kv::ServerHooks::serverDataVersion(), 57);

    // The players-online count is kept; a negative one is not a count.
    EXPECT_EQ(kv::ServerHooks::playersOnline(), -1);
    cb.playersOnline(0, 12, 0);
    cb.playersOnline(0, -1, 0);
    EXPECT_EQ(kv::ServerHooks::playersOnline(), 12);

    kv::ServerHooks::uninstall();
    EXPECT_FALSE(Zenthar::getCallbacks().playersOnline);
    EXPECT_FALSE(Zenthar::getCallbacks().logicTick);
    EXPECT_FALSE(Zenthar::getCallbacks().sessionEvent);
    EXPECT_FALSE(Zenthar::getCallbacks().restoreState);
    EXPECT_FALSE(Zenthar::getCallbacks().serverCommand);
}

TEST_F(ServerHooksFixture, SessionEventsReachStatesAlertsAndToasts)
{
    kv::ServerHooks::install(&target, 2);
    const Zenthar::SessionCallbacks& cb = Zenthar::getCallbacks();
    struct Case {
        int32_t kind, a, state;
        std::vector<std::string> calls;
    };
    // A row is event kind, code, client state and the exact calls in order. The first sends kind
    // 2, code 4, and expects setClientState(5); an empty list means the event is ignored.
    const Case cases[] = {
        {2, 4, 1, {"state 5"}},
        {2, 5, 1, {"state 6"}},
        {2, 7, 1, {"state 6"}},
        {2, 6, 1, {"state 7"}},
        {2, 8, 1, {"state 8"}},
        {2, 9, 1, {"alert 7"}},
        {2, 10, 1, {"alert 6"}},
        {2, 14, 1, {"alert 5"}},
        {2, 11, 1, {}},
        {2, 13, 1, {}},
        {2, 3, 1, {"lost"}},
        {1, 0, 1, {"Menu Out of Sync", "drop"}},
        {1, 0, 2, {}},  // in battle the turn manager resynchronises
        {5, 0, 1, {"alert 4"}},
        {0, 120, 1, {}},
    };
    for (const Case& c : cases) {
        // Set again for each row, since an earlier one may have changed it: after the first row it
        // is 5.
        target.state = c.state;
        target.calls.clear();
        cb.sessionEvent(c.kind, c.a, 0);
        EXPECT_EQ(target.calls, c.calls) << c.kind << " " << c.a;
    }
    target.calls.clear();
    cb.sessionEvent(4, 0, 0);
    ASSERT_EQ(target.calls.size(), 1u);
    // rfind from position 0 matches only at the start, so the style is checked and the wording
    // left open.
    EXPECT_EQ(target.calls[0].rfind("toast 1 ", 0), 0u);

    // Against the local server a refused connection enters offline mode,
    // and a lost connection there is not handled.
    kv::ServerHooks::install(&target, 0);
    target.calls.clear();
    // The order matters: code 2 moves the target to state 3, and code 3 then arrives in that state
    // and adds no call.
    cb.sessionEvent(2, 2, 0);
    cb.sessionEvent(2, 3, 0);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"toast 0 Entering Debug OFFLINE Mode", "state 3"}));
}

TEST_F(ServerHooksFixture, DefaultTargetShowsAlertsThroughTheSystemAlerts)
{
    class NeverShown : public kv::SystemAlerts::Presenter {
    public:
        bool present(int32_t, const kv::SystemAlertTexts&) override { return false; }
    } presenter;
    kv::SystemAlerts::setPresenter(&presenter);
    // With a null target the hooks use their default one, which passes the alert to SystemAlerts.
    kv::ServerHooks::install(nullptr, 2);
    Zenthar::getCallbacks().sessionEvent(2, 9, 0);
    // An alert counts as shown from the request on, and stays pending while the presenter returns
    // false.
    EXPECT_TRUE(kv::SystemAlerts::isShown());
    EXPECT_EQ(kv::SystemAlerts::kind(), 7);
    EXPECT_TRUE(kv::SystemAlerts::isPending());
    // The presenter is a local object, so its pointer is cleared before it goes out of scope;
    // reset keeps the alert from reaching later tests.
    kv::SystemAlerts::setPresenter(nullptr);
    kv::SystemAlerts::reset();
}

// Data of other versions is the server's only when all three match the
// client's and the login's data version; the local and the mode-1 servers
// take every version.
TEST_F(ServerHooksFixture, ServerVersionMatchesTheClientsVersionsAndTheLoginsDataVersion)
{
    kv::ServerHooks::install(&target, 2);
    const kv::ClientVersions own = kv::readVersionInfo(2).versions;
    Zenthar::getCallbacks().sessionEvent(3, 7, 41);
    EXPECT_EQ(kv::ServerHooks::serverDataVersion(), 41);
    EXPECT_TRUE(kv::ServerHooks::isServerVersion(own.major, own.build, 41));
    // Each of the next three calls changes one value by one, so each comparison is tested alone.
    EXPECT_FALSE(kv::ServerHooks::isServerVersion(own.major + 1, own.build, 41));
    EXPECT_FALSE(kv::ServerHooks::isServerVersion(own.major, own.build + 1, 41));
    EXPECT_FALSE(kv::ServerHooks::isServerVersion(own.major, own.build, 40));
    for (int32_t mode : {0, 1}) {
        kv::ServerHooks::install(&target, mode);
        EXPECT_TRUE(kv::ServerHooks::isServerVersion(own.major + 1, own.build + 3, -5)) << mode;
    }
}

}  // namespace
