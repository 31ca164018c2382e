/*
 * Replaces the app's surroundings with doubles that a test steers through public fields and reads
 * back through recorded lists. The fixture registers the doubles globally before the app is
 * initialised, and its frame helpers pair one update with one render. SetUp does not initialise
 * the app: a test or derived fixture calls start() or startAccepted() first, then pushes states
 * and runs frames. The doubles also work without the fixture, provided their owner registers them
 * and clears the pointers afterwards.
 */
#pragma once

// The match-flow states under test: a recording set of flow services, a
// recording alert presenter, and an application frame loop on the dummy
// platform with this build's packs and a private documents folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/AppServices.h"
#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "app/save/LocalSave.h"
#include "app/server/ServerEvents.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

namespace flowtest {

// Queries answer from the fields, and most commands append a text to one list, so a test can
// compare the exact sequence of calls. Few commands have an effect beyond that; where one does,
// such as setupServerConnection, it changes the field that the matching query returns.
class RecordingFlowServices : public kv::FlowServices {
public:
    // Commands in the order they were made, with an argument joined on after a space, as in
    // "teardown 1". Sounds, toasts and events go to their own lists, so they do not disturb a
    // comparison of this one.
    std::vector<std::string> calls;
    std::vector<int32_t> sounds;
    std::vector<std::string> toasts;
    std::vector<std::string> events;
    // What clientState() returns. A test may write it directly to play the server's part, which
    // leaves no entry in calls; setClientState() leaves one.
    int32_t state = 0;
    bool connected = false;
    bool home = false;
    bool nameEmpty = false;
    int32_t trophyCount = 0;
    int32_t kind = 0;
    std::vector<int32_t> deck{0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int32_t> survival{10, -1, 12};
    BattleInfo battle;
    // Counts the update prompts; their texts are dropped.
    int32_t prompts = 0;

    // Compares the whole text, so "teardown" does not find "teardown 1".
    bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    int32_t count(const std::string& call) const
    {
        return static_cast<int32_t>(std::count(calls.begin(), calls.end(), call));
    }
    // Expects the joined form that reportEvent stores: an event "a" with the detail "b" is found
    // as "a: b", and as plain "a" only when the detail was empty.
    bool reported(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    void reportEvent(const std::string& name, const std::string& detail) override
    {
        events.push_back(detail.empty() ? name : name + ": " + detail);
    }
    void playSound(int32_t id) override { sounds.push_back(id); }
    void showToast(const std::string& text, int32_t style) override
    {
        toasts.push_back(std::to_string(style) + " " + text);
    }
    void vibrate() override { calls.push_back("vibrate"); }
    void openNoticePage() override { calls.push_back("notice page"); }
    void offerUpdatePrompt(const std::string&, const std::string&, const std::string&) override { ++prompts; }

    // The connection is up as soon as this returns; a test that needs a delay has to set connected
    // itself.
    void setupServerConnection() override
    {
        calls.push_back("setup");
        connected = true;
    }
    void teardownServerConnection(int32_t mode) override
    {
        calls.push_back("teardown " + std::to_string(mode));
        connected = false;
    }
    int32_t clientState() override { return state; }
    void setClientState(int32_t s) override
    {
        calls.push_back("client state " + std::to_string(s));
        state = s;
    }
    bool serverConnected() override { return connected; }
    // Leaves connected as it was, like handleConnectionLost below. A test that wants the link down
    // clears the field.
    void dropConnection() override { calls.push_back("drop"); }
    void handleConnectionLost() override { calls.push_back("connection lost"); }
    void clearInboxRewardRecord() override { calls.push_back("clear inbox"); }
    void closeContentPack() override { calls.push_back("close pack"); }
    void loginAllPending() override { calls.push_back("providers"); }
    void loadProviderFriends() override { calls.push_back("friends"); }
    void planLocalNotifications() override { calls.push_back("notifications"); }

    bool hasHome() override { return home; }
    bool avatarNameEmpty() override { return nameEmpty; }
    bool tutorialComplete() override { return true; }
    int32_t trophies() override { return trophyCount; }
    std::vector<int32_t> deckCards() override { return deck; }
    std::vector<int32_t> survivalCards(int32_t) override { return survival; }
    int32_t matchKind(int32_t) override { return kind; }
    SquadLook squadLook() override
    {
        SquadLook look;
        look.scoreColour[0] = 0.2f;
        return look;
    }
    void showTooltip(const char* node, f::UINode*) override { calls.push_back(std::string("tooltip ") + node); }

    // Starts no search. The test supplies the outcome by calling the search state's
    // matchMakeDirectCallback.
    void startMatchmaking(int32_t mode) override { calls.push_back("start " + std::to_string(mode)); }
    void cancelMatchmaking() override { calls.push_back("cancel"); }
    void cancelTeamChallenge() override { calls.push_back("cancel challenge"); }
    void stopHomeLogic() override { calls.push_back("stop home logic"); }
    void goHomeAfterMatchmaking() override { calls.push_back("go home after search"); }
    void sendGoHome() override { calls.push_back("go home"); }

    // Besides recording the call it runs the base class's version, so the real reset still
    // happens.
    void resetBattleVisuals() override
    {
        calls.push_back("visuals");
        kv::FlowServices::resetBattleVisuals();
    }
    void createBattle() override { calls.push_back("create battle"); }
    BattleInfo battleInfo() override { return battle; }
    // The tick moves by one per call whatever the time step, and processBattleTick moves the same
    // counter, so a frame that made both calls would advance it by two.
    void updateBattle(float) override { ++battle.tick; }
    void processBattleTick() override { ++battle.tick; }
    void onBattleStarted() override { calls.push_back("battle started"); }
    // Records the size and not the bytes: data of three bytes gives "replay 3".
    void startReplayBattle(const std::vector<uint8_t>& data) override
    {
        calls.push_back("replay " + std::to_string(data.size()));
    }
    void startTrainingBattle() override { calls.push_back("training"); }
};

// Keeps the kind of each alert, drops its texts and answers true. No button is pressed here; the
// test does that through SystemAlerts::onButton.
class RecordingAlertPresenter : public kv::SystemAlerts::Presenter {
public:
    std::vector<int32_t> kinds;
    bool present(int32_t kind, const kv::SystemAlertTexts&) override
    {
        kinds.push_back(kind);
        return true;
    }
};

// The application with the real flow states: login on top after init.
class FlowAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kv_flow_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        // A global that a test may change, so it is set again before each one.
        f::frameDeltaTime = 1.0f / 60.0f;
        kv::setFlowServices(&services);
        kv::SystemAlerts::reset();
        kv::SystemAlerts::setPresenter(&alerts);
        kv::localData() = kv::LocalData();
    }
    void TearDown() override
    {
        // The app goes down first, while the services and the presenter are still registered. The
        // check covers a test that never started the app or has already shut it down.
        if (app.initialised()) {
            app.deinit();
        }
        kv::Localization::clear();
        kv::SystemAlerts::reset();
        kv::SystemAlerts::setPresenter(nullptr);
        kv::setFlowServices(nullptr);
        kv::localData() = kv::LocalData();
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(m_home);
    }
    // Init with the English texts of this build's packs.
    void start()
    {
        app.init();
        // ASSERT returns from start() alone, so a caller carries on after a failure here, although
        // the test is marked as failed.
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", f::ResourcePack::SlotLive));
    }
    // Init with the notice already accepted (the usual case after a first start).
    void startAccepted()
    {
        start();
        kv::localData().noticeAccepted = 1;
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            app.update();
            app.render();
        }
    }
    // Frames until the condition holds (at most limit frames).
    template <class Condition>
    bool framesUntil(Condition condition, int limit = 2000)
    {
        // The condition is tested before each frame, so one that already holds runs no frame, and
        // once more after the last: a limit of 20 means up to 20 frames and 21 tests. settle()
        // ignores the result, so a transition that does not end shows up in the checks that follow
        // it.
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            app.update();
            app.render();
        }
        return condition();
    }
    // Frames until no transition runs.
    void settle() { framesUntil([] { return !f::StateMachine::isTransitioning(); }); }

    // The doubles are declared before the app, so they are destroyed after it.
    RecordingFlowServices services;
    RecordingAlertPresenter alerts;
    kv::MainApp app{2};
    std::string m_home;
};

}  // namespace flowtest
