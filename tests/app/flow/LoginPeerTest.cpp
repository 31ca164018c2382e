// The login against the in-process peer: the real session, the client
// logic and its hooks, driven only by the application's frames.
#include "protocol/session/SessionTestSupport.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/flow/StateLogin.h"
#include "battle/runner/BattleRunner.h"
#include "online/services/MatchMake.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "server/BattleScript.h"
#include "server/PeerMatch.h"
#include "app/save/LocalSave.h"
#include "app/server/AppClientFlow.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "app/server/ServerEvents.h"
#include "app/server/ServerHooks.h"
#include "app/server/SessionAppServices.h"
#include "app/states/StateRegistry.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "support/HangCap.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/ScriptedHomeMessage.h"
#include "support/StaticDataFixture.h"

namespace {

// Set-up starts the session toward the peer with the client logic's hooks.
class FlowPeerLoginServices : public kv::FlowServices {
public:
    // The hook target is kept by reference and must outlive this object. The session data is kept
    // here, because every set-up starts the session from it again.
    FlowPeerLoginServices(kv::ServerHookTarget& target, ZentharInitData data) : m_target(target), m_data(std::move(data)) {}
    // As the application's set-up: a fresh client state, then the session.
    void setupServerConnection() override
    {
        // Counted on entry, so a test can tell a reconnect from the first connection: the value 2
        // means the login has set up a second time.
        ++setups;
        // The logic is the one attached with attachClientLogic. Without one there is no old state
        // to clear, and the session is set up all the same.
        if (kv::ClientLogic* logic = clientLogic()) {
            logic->releaseHomeAndBattle(true);
            logic->setClientState(0);
        }
        // The hooks and the match callbacks are put in place before init starts the session, so
        // what the session reports finds its receivers.
        kv::SessionAppServices::setupServerConnection(&m_target, 2);
        th::MatchMake::registerCallbacks();
        Zenthar::init(m_data);
    }
    int32_t setups = 0;

private:
    kv::ServerHookTarget& m_target;
    ZentharInitData m_data;
};

class FlowAcceptingAlerts : public kv::SystemAlerts::Presenter {
public:
    // Alert kinds in the order shown. Tests compare the whole list, so an alert shown twice fails
    // as surely as a missing one.
    std::vector<int32_t> kinds;
    bool present(int32_t kind, const kv::SystemAlertTexts&) override
    {
        // Nothing is answered here. The test itself presses the button through
        // SystemAlerts::onButton when it wants the login to go on.
        kinds.push_back(kind);
        return true;
    }
};

// Joins the session fixture's peer with a whole application. Login replies are queued in script
// beforehand, later messages go out with peerSends, and the login advances only while framesUntil
// runs frames.
class FlowLoginPeer : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable array. A new directory for each test keeps saved data from passing between
        // them.
        char pattern[] = "/tmp/kv_flow_peer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        ASSERT_TRUE(statictest::loadSample());
        // The alert state is shared by the whole process, so what an earlier test left is cleared
        // before this fixture's presenter goes in.
        kv::SystemAlerts::reset();
        kv::SystemAlerts::setPresenter(&alerts);
    }
    void TearDown() override
    {
        // A test that reaches its end has already called deinit. This branch is for one that a
        // failed ASSERT ended early.
        if (app.initialised()) {
            app.deinit();
        }
        // These globals point at objects of the test or of this fixture, so they are cleared
        // before the fixture itself goes away.
        kv::setFlowServices(nullptr);
        kv::setAppServices(nullptr);
        kv::SystemAlerts::setPresenter(nullptr);
        kv::SystemAlerts::reset();
        // The tests set noticeAccepted in the shared local data, and the next test must start
        // without it.
        kv::localData() = kv::LocalData();
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(m_home);
        SessionFixture::TearDown();
    }
    // Frames (with short sleeps for the socket threads) until the condition;
    // the wall clock only catches a hang (support/HangCap.h).
    template <class Condition>
    bool framesUntil(Condition condition, double seconds = 10.0)
    {
        const auto end = std::chrono::steady_clock::now() + kvtest::hangCap(std::chrono::duration<double>(seconds));
        // The condition is tested before the first frame and again before the deadline, so one
        // that already holds costs no frame and a late success still counts.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            app.update();
            app.render();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // An ASSERT in here leaves only this helper, not the calling test. If the message could not be
    // built, the test stops later, at its wait for the hub.
    void sendHome()
    {
        OwnHomeDataMessage message;
        ASSERT_TRUE(hometest::scriptHomeMessage(message));
        peerSends(message);
    }
    // Looked up by id and not taken from the top of the stack. The result is null if the state
    // registered under that id is of another type.
    kv::StateLogin* login() { return dynamic_cast<kv::StateLogin*>(f::StateMachine::getState(kv::StateLogin::Id)); }

    FlowAcceptingAlerts alerts;
    kv::MainApp app{2};
    std::string m_home;
};

TEST_F(FlowLoginPeer, MaintenanceThenTheHomeBringsUpTheHub)
{
    // The declaration order matters: the decoder uses the factory and the dispatcher, and the
    // logic uses the session, the flow and the decoder. Destruction runs backwards, so the users
    // go first.
    LogicGameMessageFactory factory;
    Zenthar::ClientSessionAdapter session;
    kv::AppClientFlow flow;
    kv::AppServerDispatcher dispatcher;
    kv::ClientMessageDecoder decoder{&factory, &dispatcher};
    kv::ClientLogic logic{kv::ClientServices{.session = &session, .appFlow = &flow, .messaging = &decoder}};
    // The decoder needs the dispatcher and the logic needs the decoder, so the dispatcher can only
    // learn its logic once all three exist.
    dispatcher.setLogic(&logic);
    kv::ClientLogicHookTarget hookTarget(logic);
    kv::SessionAppServices appServices(&hookTarget);
    kv::setAppServices(&appServices);
    FlowPeerLoginServices services(hookTarget, initData());
    services.attachClientLogic(&logic);
    kv::setFlowServices(&services);

    // The replies are used in the order they are pushed, one for each login: the first attempt is
    // refused with code 10, the second is accepted.
    PeerLoginReply maintenance;
    maintenance.kind = PeerLoginReply::Kind::Failed;
    maintenance.errorCode = 10;
    script.push(maintenance);
    PeerLoginReply welcome;
    welcome.contentUrl.clear();
    script.push(welcome);

    f::frameDeltaTime = 1.0f / 60.0f;
    app.init();
    // Without this the login would stop at its notice alert and no session would be set up.
    kv::localData().noticeAccepted = 1;
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateLogin::Id);

    // The refusal: maintenance, its alert, and a retry pending.
    ASSERT_TRUE(framesUntil([&] { return login()->phase() == kv::StateLogin::Maintenance; }));
    EXPECT_EQ(alerts.kinds, (std::vector<int32_t>{1}));
    EXPECT_TRUE(login()->retryPending());
    kv::SystemAlerts::onButton(0);

    // After the countdown the unchanged content reconnects at once.
    f::frameDeltaTime = 0.25f;
    // The first set-up was the refused login, the second is the retry. With 0.25 s frames a second
    // of countdown takes 4 frames in place of 60.
    ASSERT_TRUE(framesUntil([&] { return services.setups == 2; }));
    f::frameDeltaTime = 1.0f / 60.0f;
    // The pointer is tested first because frames also run while there is no connection whose state
    // could be read.
    ASSERT_TRUE(framesUntil([&] {
        return Zenthar::getServerConnection() != nullptr &&
               connectionState() == Zenthar::ServerConnection::STATE_LOGGED_IN;
    })) << connectionState() << " logins " << script.logins().size() << " phase " << login()->phase();
    // Being logged in is not enough to leave this phase: the login still waits for the home, which
    // the peer sends next.
    EXPECT_EQ(login()->phase(), kv::StateLogin::WaitServer);
    sendHome();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }));
    EXPECT_EQ(logic.getClientState(), 1);
    EXPECT_EQ(f::StateMachine::stackId(0), kv::StateLogin::Id) << "the login stays below the hub";
    // Exactly two, the refused login and the accepted one, so the retry did not send a further
    // one.
    EXPECT_EQ(script.logins().size(), 2u);
    // The application goes down while the logic and the services, locals of this test, still
    // exist. TearDown runs only after they are destroyed.
    app.deinit();
    kv::setAppServices(nullptr);
}

// From the hub into a battle over the session: the peer's information shows
// an estimate, its battle state is the found match.
TEST_F(FlowLoginPeer, ThePeersMatchBecomesTheBattleScreen)
{
    LogicGameMessageFactory factory;
    Zenthar::ClientSessionAdapter session;
    kv::AppClientFlow flow;
    kv::AppServerDispatcher dispatcher;
    kv::ClientMessageDecoder decoder{&factory, &dispatcher};
    kv::ClientLogic logic{kv::ClientServices{.session = &session, .appFlow = &flow, .messaging = &decoder}};
    dispatcher.setLogic(&logic);
    kv::ClientLogicHookTarget hookTarget(logic);
    kv::SessionAppServices appServices(&hookTarget);
    kv::setAppServices(&appServices);
    FlowPeerLoginServices services(hookTarget, initData());
    services.attachClientLogic(&logic);
    kv::setFlowServices(&services);
    PeerLoginReply welcome;
    welcome.contentUrl.clear();
    script.push(welcome);

    f::frameDeltaTime = 1.0f / 60.0f;
    app.init();
    kv::localData().noticeAccepted = 1;
    ASSERT_TRUE(framesUntil([&] {
        return Zenthar::getServerConnection() != nullptr &&
               connectionState() == Zenthar::ServerConnection::STATE_LOGGED_IN;
    }));
    // The home travels over the session, so it is sent only after the login has gone through.
    sendHome();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }));
    // The hub can be on top while its transition still runs. The search is opened only when that
    // has ended.
    ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }));

    // Mode 1 with game type 0, the type whose name is 1v1.
    kv::StateGameMatchMake::open(1, 0);
    auto* search = dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::topState());
    ASSERT_NE(search, nullptr);
    // The peer answers a request, so the test waits until the search has really asked.
    ASSERT_TRUE(framesUntil([&] { return search->startedFlag() == 1; }));
    MatchmakeInfoMessage info;
    info.setEstimatedWait(3);
    info.setGameType(0);
    peerSends(info);
    // The message crosses a socket, so its effect is waited for over several frames and not
    // checked at once.
    ASSERT_TRUE(framesUntil([&] { return search->estimateShown(); }));
    EXPECT_EQ(search->status(), kv::StateGameMatchMake::InfoReceived);
    // No trophies: a 4 s guess, which the server's 3 s do not beat before
    // anything was shown.
    EXPECT_FLOAT_EQ(search->shownEstimate(), 4.0f);

    // The newest connection is the last one, and that is the one the logged-in session uses.
    auto link = peer.connection(peer.connectionCount() - 1);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->sendFrame(SectorStateMessage::MESSAGE_TYPE, 0,
                                BattleScript::sectorStatePayload(PeerMatch::setUpRecord(7), false)));
    // The battle screen, 45, lies under the opening overlay, 31, so it is looked for in the whole
    // stack. A negative result means it is not there.
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(45) >= 0; }));
    EXPECT_EQ(f::StateMachine::topStateId(), 31);
    EXPECT_EQ(search->status(), kv::StateGameMatchMake::Found);
    EXPECT_NE(logic.getBattle(), nullptr) << "the client logic made the battle";
    EXPECT_TRUE(kv::battleRunner().isRunning());
    // The runner is shared by the process, so its battle is stopped while the logic that made it
    // still exists.
    kv::battleRunner().stop();
    app.deinit();
    // setupServerConnection registered the callbacks for the whole process. They and the listener
    // are taken back here, or the next test would inherit them.
    th::MatchMake::unregisterCallbacks();
    th::MatchMake::setListener(nullptr);
    kv::setAppServices(nullptr);
}

}  // namespace
