// The login state in the application's frame, with recorded services.
#include "app/flow/FlowTestSupport.h"

#include <filesystem>

#include "app/core/SessionClock.h"
#include "app/flow/StateLogin.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "online/web/DataDownloader.h"

namespace {

using kv::StateLogin;

// The services only record what the login calls and hold the values it reads. A test plays the
// server by setting state, home or nameEmpty, runs frames, and then checks the phase, the recorded
// calls and the alerts.
class LoginFlow : public flowtest::FlowAppFixture {
protected:
    StateLogin* login() { return dynamic_cast<StateLogin*>(f::StateMachine::getState(StateLogin::Id)); }
    std::string info() { return text("INFO"); }
    std::string text(const char* name)
    {
        const f::UINode* node = login()->root()->findChild(name, false);
        const auto* item = dynamic_cast<const f::UINodeItemText*>(node);
        // A missing text node gives a marker and not an empty string, so a check for an empty line
        // cannot pass because the node is gone.
        return item != nullptr ? item->text : "<none>";
    }
    bool shown(const char* name)
    {
        const f::UINode* node = login()->root()->findChild(name, false);
        // A node that does not exist counts as not shown. Only the node's own flag is read, not
        // those of its parents.
        return node != nullptr && (node->flags & f::UINode::Hidden) == 0;
    }
    // The height tells two layouts apart: the line stands at -88 with a refusal's alert and at -70
    // during a download.
    float infoY() { return login()->root()->findChild("INFO", false)->y; }
    // Expected lines come from the loaded language pack by index, so the tests do not depend on
    // the wording.
    std::string localised(int32_t index) { return kv::Localization::getTextByIndex(index).c_str(); }
    // Runs the login to the server wait (content ready, session set up).
    void toServerWait()
    {
        ASSERT_TRUE(framesUntil([&] { return login()->phase() == StateLogin::WaitServer; }, 20));
    }
    void answerAlert(int32_t button) { kv::SystemAlerts::onButton(button); }
};

TEST_F(LoginFlow, TheNoticeComesBeforeAnyNetworkAndItsAcceptanceIsSaved)
{
    // start leaves the notice unaccepted, unlike startAccepted, which the other tests use to get
    // past it.
    start();
    ASSERT_NE(login(), nullptr) << "the registry builds the real login";
    frames(5);
    // Kind 3 is the notice. One entry after five frames shows that it is not presented again while
    // it is still up.
    EXPECT_EQ(alerts.kinds, (std::vector<int32_t>{3}));
    EXPECT_TRUE(kv::SystemAlerts::isShown());
    EXPECT_FALSE(services.called("setup"));
    EXPECT_EQ(login()->phase(), StateLogin::CheckContent);

    // The second button opens the notice page; the alert is back next frame.
    answerAlert(1);
    EXPECT_TRUE(services.called("notice page"));
    frames(1);
    EXPECT_EQ(alerts.kinds, (std::vector<int32_t>{3, 3}));
    EXPECT_FALSE(services.called("setup"));

    // The first accepts: saved, and the login goes on to the session.
    answerAlert(0);
    EXPECT_EQ(kv::localData().noticeAccepted, 1);
    // The file proves that the acceptance reached the disk and not just the local data in memory.
    EXPECT_TRUE(std::filesystem::exists(m_home + "/kvsave.bin"));
    toServerWait();
    EXPECT_EQ(services.count("setup"), 1);
    // Still the two notices from before, so accepting it brought no third one.
    EXPECT_EQ(alerts.kinds.size(), 2u);
}

// The account opened on another device: its button reports the disconnect
// under its own name and drops the connection.
TEST_F(LoginFlow, TheOtherDeviceAlertsButtonReportsTheDisconnect)
{
    startAccepted();
    // The alert is raised directly, since the test is about its button and not about what leads to
    // it.
    kv::SystemAlerts::show(4);
    answerAlert(0);
    EXPECT_TRUE(services.reported("Login from Another Device Disconnect"));
    EXPECT_TRUE(services.called("drop"));
}

TEST_F(LoginFlow, AnswerFromTheServerBringsUpTheHubAboveTheLogin)
{
    startAccepted();
    toServerWait();
    // The hub needs both values: state 1 is the server's answer, and without a home the login
    // would go on waiting.
    services.state = 1;
    services.home = true;
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }));
    // The stack is counted only after the transition has settled.
    settle();
    EXPECT_EQ(f::StateMachine::stackCount(), 2);
    EXPECT_EQ(f::StateMachine::stackId(0), StateLogin::Id);
    EXPECT_TRUE(services.called("providers"));
    EXPECT_TRUE(services.called("friends"));
    EXPECT_TRUE(services.reported("Login: success"));
    EXPECT_EQ(services.sounds.front(), 174);
}

TEST_F(LoginFlow, APlayerWithoutANamePicksOneBeforeTheHub)
{
    startAccepted();
    toServerWait();
    services.home = true;
    services.nameEmpty = true;
    // services.state is left alone here: the web API's user answer moves the login on by itself.
    // As a home is present, the phase changes inside this call, before another frame runs.
    login()->onApiResult(kv::Online::Api::TypeUser, 0, 0);
    EXPECT_EQ(login()->phase(), StateLogin::CheckName);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 4; }));
    EXPECT_EQ(f::StateMachine::stackFlag(1), 1) << "the profile is an overlay";
    // Named now: the profile closes and the hub follows.
    services.nameEmpty = false;
    // The name is filled in before the profile closes, because the login looks at it again
    // afterwards and would otherwise still find it empty.
    f::StateMachine::pop();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }));
}

// The web API may answer before the game server: without a home the login
// keeps waiting for the server, and the server's answer brings the hub up
// with the pending provider logins.
TEST_F(LoginFlow, AUserApiAnswerBeforeTheHomeKeepsTheLoginWaitingForTheServer)
{
    startAccepted();
    toServerWait();
    services.home = false;
    login()->onApiResult(kv::Online::Api::TypeUser, 0, 0);
    // Thirty frames give a late reaction to the API answer time to show itself.
    frames(30);
    EXPECT_EQ(login()->phase(), StateLogin::WaitServer);
    EXPECT_NE(f::StateMachine::topStateId(), kv::StateIdMain) << "no hub without a home";
    services.state = 1;
    services.home = true;
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }));
    EXPECT_TRUE(services.called("providers"));
}

TEST_F(LoginFlow, EveryRefusalReachesItsPhaseWithItsMessage)
{
    // A client state set by the server, and what the login must make of it: its phase, the index
    // of its text, the kind of its alert and whether the session is closed.
    struct Case {
        int32_t clientState;
        int32_t phase;
        int32_t infoText;
        int32_t alert;  // 0: none
        bool teardown;
    };
    // States 4 and 5 share text 966 and alert 2 but differ in what follows: 4 is final and leaves
    // the session as it is, 5 closes it and retries. State 6 raises no alert.
    const Case cases[] = {
        {4, StateLogin::FatalError, 966, 2, false},
        {5, StateLogin::RetryLater, 966, 2, true},
        {6, StateLogin::UpdateRequired, 967, 0, false},
        {8, StateLogin::Maintenance, 968, 1, true},
    };
    startAccepted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientState);
        // Entering again restarts the login for each row, so the phase the row before ended in
        // does not matter.
        f::StateMachine::getState(StateLogin::Id)->enter(false);
        services.calls.clear();
        // The last refusal has to be gone before the wait for the server, or the login would read
        // it as the new answer.
        services.state = 0;
        alerts.kinds.clear();
        toServerWait();
        services.state = c.clientState;
        frames(2);
        ASSERT_EQ(login()->phase(), c.phase);
        EXPECT_EQ(info(), localised(c.infoText));
        // The check above would also hold if both sides were empty. A space in the text shows that
        // there are real words.
        EXPECT_NE(info().find(' '), std::string::npos) << "a sentence from the language pack: " << info();
        EXPECT_EQ(services.called("teardown 0"), c.teardown);
        if (c.alert != 0) {
            EXPECT_EQ(alerts.kinds, (std::vector<int32_t>{c.alert}));
            EXPECT_FLOAT_EQ(infoY(), -88.0f);
            // The alert is closed so that the next row does not begin with one still up.
            answerAlert(0);
        } else {
            EXPECT_TRUE(alerts.kinds.empty());
            const int32_t before = services.prompts;
            frames(3);
            EXPECT_EQ(services.prompts, before + 3) << "the update prompt is offered every frame";
        }
    }
    // This holds because maintenance is the last row. Moving it up the table would leave the flag
    // of another refusal to be checked here.
    EXPECT_TRUE(login()->retryPending()) << "maintenance asks for a direct reconnect";
}

TEST_F(LoginFlow, TheRetryCountsDownThenTheLoginStartsOver)
{
    startAccepted();
    toServerWait();
    services.state = 5;
    frames(1);
    ASSERT_EQ(login()->phase(), StateLogin::RetryLater);
    EXPECT_FALSE(shown("RETRY")) << "hidden while the alert is up";
    answerAlert(0);
    f::frameDeltaTime = 0.25f;
    std::vector<std::string> countdown;
    // The refusal is withdrawn during the countdown, so it is not there to refuse the login again
    // when it starts over.
    services.state = 0;
    ASSERT_TRUE(framesUntil([&] {
        const std::string retry = shown("RETRY") ? text("RETRY") : "";
        // A text is noted only when it differs from the last one. At 0.25 s a frame the same
        // number stays for several frames, yet enters the list once.
        if (!retry.empty() && (countdown.empty() || countdown.back() != retry)) {
            countdown.push_back(retry);
        }
        return login()->phase() != StateLogin::RetryLater;
    }, 40));
    const std::string word = localised(969);
    // The first number seen is 4 and the last is 2: the login starts over before a 1 is shown.
    EXPECT_EQ(countdown, (std::vector<std::string>{word + " 4", word + " 3", word + " 2"}));
    EXPECT_EQ(login()->phase(), StateLogin::CheckContent);
    EXPECT_EQ(info(), "");
    // Content unchanged and no retry pending: the check fails as a download.
    ASSERT_TRUE(framesUntil([&] { return login()->phase() != StateLogin::CheckContent; }, 5));
    // Maintenance leaves a retry pending and so connects again with the same content. This refusal
    // does not, so unchanged content ends the check as a failed download.
    EXPECT_EQ(login()->phase(), StateLogin::DownloadFailed);
}

TEST_F(LoginFlow, MaintenanceRetriesBySettingUpAgainAtOnce)
{
    startAccepted();
    toServerWait();
    services.state = 8;
    frames(1);
    answerAlert(0);
    services.state = 0;
    f::frameDeltaTime = 0.5f;
    // The refusal has already closed the session by now. Clearing here leaves only the calls of
    // the retry itself.
    services.calls.clear();
    ASSERT_TRUE(framesUntil([&] { return login()->phase() == StateLogin::WaitServer; }, 20));
    // The whole list is compared: no second teardown, as the session was closed with the refusal,
    // and no closing of the pack, as the content stays.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"setup"}));
    EXPECT_FALSE(login()->retryPending());
}

TEST_F(LoginFlow, NewContentForcesADownloadBeforeTheNextLogin)
{
    startAccepted();
    toServerWait();
    services.state = 7;
    frames(1);
    // The order counts: the inbox is cleared, the session closed, and only then the pack. The
    // first entry is the set-up of the login that received the answer.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"setup", "clear inbox", "teardown 0", "close pack"}));
    EXPECT_EQ(login()->phase(), StateLogin::CheckContent);
    EXPECT_EQ(login()->downloader().getState(), kv::DataDownloader::StateCheckRequested);
    EXPECT_TRUE(login()->downloader().isForced());
}

// Kept outside the test so that the clock lambda needs no capture.
double g_loginClock = 0.0;

// The answer is waited for on the connection's clock, however fast frames
// come: ten seconds pass at each reading here.
TEST_F(LoginFlow, SilenceTimesOutAndTheRetryStartsFromAClosedSession)
{
    startAccepted();
    toServerWait();
    // Installed only once the login waits for the server, so the earlier phases run on the usual
    // clock. The readings go 10, 20, 30 and so on.
    kv::setSessionClockSource([] { return g_loginClock += 10.0; });
    services.calls.clear();
    // The result is kept and the usual clock put back before the ASSERT, which could otherwise
    // leave the test with this clock still installed.
    const bool silence = framesUntil([&] { return login()->phase() == StateLogin::NoAnswer; }, 30);
    kv::setSessionClockSource(nullptr);
    ASSERT_TRUE(silence);
    EXPECT_EQ(info(), localised(966));
    EXPECT_EQ(alerts.kinds, (std::vector<int32_t>{2}));
    EXPECT_TRUE(services.reported("Login failed: UNKNOWN ERROR"));
    // The silent session is closed before any retry can set up again.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"teardown 0"}));
    answerAlert(0);
    f::frameDeltaTime = 1.0f;
    ASSERT_TRUE(framesUntil([&] { return login()->phase() == StateLogin::CheckContent; }, 10));
    EXPECT_FALSE(services.serverConnected());
}

TEST_F(LoginFlow, ASetUpOverALiveSessionClosesItFirst)
{
    startAccepted();
    // A session that is already connected before the login makes its own.
    services.connected = true;
    toServerWait();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"teardown 0", "setup"}));
}

TEST_F(LoginFlow, ADownloadShowsItsLineAndAFailedOneRetries)
{
    startAccepted();
    frames(1);
    // The test sets the downloader's state by hand, so both the running and the failed download
    // are shown without a transfer.
    login()->downloader().setState(kv::DataDownloader::StateDownloading);
    frames(1);
    EXPECT_EQ(info(), localised(965));
    EXPECT_FLOAT_EQ(infoY(), -70.0f);
    // The login takes this state as a failed download, as the phase checked below shows.
    login()->downloader().setState(2);
    frames(2);
    EXPECT_EQ(login()->phase(), StateLogin::DownloadFailed);
    EXPECT_TRUE(services.reported("Login failed: FATAL ERROR DOWNLOAD"));
    EXPECT_EQ(alerts.kinds, (std::vector<int32_t>{2}));
}

}  // namespace
