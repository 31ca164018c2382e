// One update and render of the login, search and pre-match states in the
// application's frame on the dummy graphics platform (goal: under 0.2 ms
// each), a search tip alone, and the login from its first frame to the hub
// against the in-process peer (reported, no goal).

#include <benchmark/benchmark.h>

#include "RulesBenchSupport.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <stdlib.h>

#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/flow/StateGamePreMatch.h"
#include "app/flow/StateLogin.h"
#include "app/save/LocalSave.h"
#include "app/server/ServerEvents.h"
#include "app/server/AppClientFlow.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "app/server/SessionAppServices.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "platform/shell/AppInterface.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/session/FixedDeviceIdentity.h"
#include "protocol/session/MemoryKeyStore.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/ZentharInitData.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/ScriptedHome.h"
#include "server/LoginScript.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"

namespace {

// Declared first in each benchmark here, so it is destroyed last: the app and the services are
// gone before the directories are unset and the temporary one is deleted.
struct FlowBenchHome {
    FlowBenchHome()
    {
        char pattern[] = "/tmp/kv_bench_flow_XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array; path is
        // set only when the directory was made.
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
        f::File::setUserDirectories(path.c_str(), path.c_str());
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        kv::SystemAlerts::reset();
    }
    ~FlowBenchHome()
    {
        kv::SystemAlerts::reset();
        kv::setFlowServices(nullptr);
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        // With an error code remove_all reports failure without throwing, and an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// A session that never answers, a one-on-one search with a deck, and a
// battle whose tick stays inside the overlay's time.
class BenchFlowServices : public kv::FlowServices {
public:
    // The answer to matchKind whatever its argument; a benchmark sets it before the search opens.
    int32_t kind = 0;
    std::vector<int32_t> deckCards() override { return {0, 1, 2, 3, 4, 5, 6, 7}; }
    int32_t matchKind(int32_t) override { return kind; }
    int32_t trophies() override { return 1200; }
    // No request goes out, so the search stays as it is until the benchmark feeds its callback by
    // hand.
    void startMatchmaking(int32_t) override {}
    BattleInfo battleInfo() override
    {
        BattleInfo info;
        info.present = true;
        // updateBattle does nothing, so the tick stays at 120 however many frames are run.
        info.tick = 120;
        return info;
    }
    void updateBattle(float) override {}
};

// Shared start for the benchmarks without a peer. The services must be installed by then, and the
// texts go into the live slot after init.
void startApp(kv::MainApp& app)
{
    app.init();
    kv::Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", f::ResourcePack::SlotLive);
    kv::localData().noticeAccepted = 1;
}

void BM_LoginFrameWaitingForTheServer(benchmark::State& state)
{
    FlowBenchHome home;
    BenchFlowServices services;
    kv::setFlowServices(&services);
    kv::MainApp app(2);
    startApp(app);
    // Five ordinary frames of 1/60 s get the opening work done outside the timed loop, before the
    // step is cut.
    for (int i = 0; i < 5; ++i) {
        app.update();
    }
    // Millions of frames must not reach the 240 s answer time-out.
    f::frameDeltaTime = 1e-6f;
    // At a millionth of a second per frame, 240 s would take 240 million frames.
    for (auto _ : state) {
        app.update();
        app.render();
    }
    app.deinit();
}
BENCHMARK(BM_LoginFrameWaitingForTheServer);

void BM_SearchFrame(benchmark::State& state)
{
    FlowBenchHome home;
    BenchFlowServices services;
    services.kind = static_cast<int32_t>(state.range(0));
    kv::setFlowServices(&services);
    kv::MainApp app(2);
    startApp(app);
    // State 0 is the hub; it goes in first so that the search opens over it.
    f::StateMachine::push(0, 0);
    // Team searches light their crowns; one-on-one ones show the trophy guess.
    kv::StateGameMatchMake::open(1, services.kind == 1 ? 3 : 0);
    auto* search = dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::topState());
    // Nothing answers the search here, so its progress is fed in directly, once, before timing
    // starts.
    search->matchMakeDirectCallback(0, 8, 0);
    search->matchMakeDirectCallback(4, 0, 0);
    for (auto _ : state) {
        app.update();
        app.render();
    }
    app.deinit();
}
// Two runs: 0 is the one-on-one search, which passes 0 to open, and 1 the team search, which
// passes 3.
BENCHMARK(BM_SearchFrame)->Arg(0)->Arg(1);

void BM_SearchNextTip(benchmark::State& state)
{
    FlowBenchHome home;
    BenchFlowServices services;
    kv::setFlowServices(&services);
    kv::MainApp app(2);
    startApp(app);
    f::StateMachine::push(0, 0);
    kv::StateGameMatchMake::open(1, 0);
    auto* search = dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::topState());
    for (auto _ : state) {
        // Called directly, with no update or render between, so the figure is the tip change
        // alone.
        search->showNextTip();
    }
    app.deinit();
}
BENCHMARK(BM_SearchNextTip);

void BM_PreMatchFrame(benchmark::State& state)
{
    FlowBenchHome home;
    BenchFlowServices services;
    kv::setFlowServices(&services);
    kv::MainApp app(2);
    startApp(app);
    f::StateMachine::push(0, 0);
    // State 45 takes the hub's place, and the pre-match is then pushed on top of it.
    f::StateMachine::replace(45);
    f::StateMachine::push(kv::StateGamePreMatch::Id, 1);
    dynamic_cast<kv::StateGamePreMatch*>(f::StateMachine::topState())->setupFlags();
    for (auto _ : state) {
        app.update();
        app.render();
    }
    app.deinit();
}
BENCHMARK(BM_PreMatchFrame);

// ---- login to the hub against the in-process peer ---------------------------

class BenchPeerServices : public kv::FlowServices {
public:
    // Keeps a reference to the target, which must outlive this object, but its own copy of the
    // connection data.
    BenchPeerServices(kv::ServerHookTarget& target, ZentharInitData data) : m_target(target), m_data(std::move(data)) {}
    // Drops the old home and battle and resets the client state first, then connects the hooks,
    // and starts the session last so that its events find them in place.
    void setupServerConnection() override
    {
        if (kv::ClientLogic* logic = clientLogic()) {
            logic->releaseHomeAndBattle(true);
            logic->setClientState(0);
        }
        kv::SessionAppServices::setupServerConnection(&m_target, 2);
        Zenthar::init(m_data);
    }

private:
    kv::ServerHookTarget& m_target;
    ZentharInitData m_data;
};

// The peer, key store and identity serve all iterations, while the client side is built anew for
// each one. Manual timing counts only the frame loop, not this setup or the teardown.
void BM_LoginToTheHubAgainstThePeer(benchmark::State& state)
{
    FlowBenchHome home;
    if (!rulesbench::loadSampleRules(state)) {
        return;
    }
    TransportSettings settings;
    GamePeer peer{settings};
    // Port 0 lets the system pick a free port; getPort reads it back for the override below.
    if (!peer.start("127.0.0.1", 0)) {
        state.SkipWithError("the peer did not start");
        return;
    }
    LoginScript script{peer};
    // The session services hold plain pointers to these two, so they live outside the loop until
    // the services are reset at the end.
    Zenthar::MemoryKeyStore keyStore;
    Zenthar::FixedDeviceIdentity identity;
    Zenthar::SessionServices sessionServices;
    sessionServices.keyStore = &keyStore;
    sessionServices.identity = &identity;
    Zenthar::setServices(sessionServices);
    Zenthar::setClientVersion(11, 2, 33, String("hash"));
    ZentharInitData data;
    data.environment = Zenthar::ENVIRONMENT_PROD;
    // The invalid top-level domain is reserved and never resolves, so only the override can lead
    // to the peer.
    data.host = "game.invalid";
    data.overrideHost = "127.0.0.1";
    data.overridePorts.push_back(String(std::to_string(peer.getPort()).c_str()));

    for (auto _ : state) {
        LogicGameMessageFactory factory;
        Zenthar::ClientSessionAdapter session;
        kv::AppClientFlow flow;
        kv::AppServerDispatcher dispatcher;
        kv::ClientMessageDecoder decoder{&factory, &dispatcher};
        kv::ClientLogic logic{kv::ClientServices{.session = &session, .appFlow = &flow, .messaging = &decoder}};
        // Set afterwards because the two need each other: the logic takes the decoder, which
        // already takes the dispatcher.
        dispatcher.setLogic(&logic);
        kv::ClientLogicHookTarget target(logic);
        kv::SessionAppServices appServices(&target);
        kv::setAppServices(&appServices);
        BenchPeerServices services(target, data);
        // Without this, setupServerConnection would find no logic to reset.
        services.attachClientLogic(&logic);
        kv::setFlowServices(&services);
        PeerLoginReply welcome;
        welcome.contentUrl.clear();
        // Queued before the first frame, one reply per iteration, so it is ready when the login
        // arrives.
        script.push(welcome);

        kv::MainApp app(2);
        app.init();
        kv::localData().noticeAccepted = 1;
        // The clock starts after init, which is therefore not counted. The loop ends at the hub or
        // after ten seconds.
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(10);
        bool sent = false;
        while (f::StateMachine::topStateId() != 0 && std::chrono::steady_clock::now() < end) {
            app.update();
            app.render();
            Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
            // The connection may still be null in early frames, and it can stay logged in for
            // many, so the flag sends the home just once.
            if (!sent && connection != nullptr &&
                connection->getConnectionState() == Zenthar::ServerConnection::STATE_LOGGED_IN) {
                auto avatar = std::unique_ptr<LogicClientAvatar>(LogicClientAvatar::createNewAvatar());
                OwnHomeDataMessage::OwnedHome homeLogic(new LogicGameHome());
                // The home gets a plain pointer and the message later takes ownership of both. The
                // avatar must be set and scripted before the move below empties this pointer.
                homeLogic->setAvatar(avatar.get());
                hometest::scriptHome(*homeLogic, *avatar);
                OwnHomeDataMessage message;
                message.setHome(std::move(homeLogic));
                message.setAvatar(std::move(avatar));
                // The peer is shared by the iterations, so the newest connection is the last one:
                // at the second login the count is 2 and the index 1.
                PeerMessages::send(*peer.connection(peer.connectionCount() - 1), message);
                sent = true;
            }
            // Gives the network side time to run. The pauses are part of the result, and they
            // limit ten seconds to at most 50,000 frames.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (f::StateMachine::topStateId() != 0) {
            state.SkipWithError("the hub did not come up");
        }
        state.SetIterationTime(seconds);
        app.deinit();
        // Both globals point at locals of this iteration, so they are cleared before those go out
        // of scope.
        kv::setAppServices(nullptr);
        kv::setFlowServices(nullptr);
        Zenthar::stop(Zenthar::STOP_FULL);
    }
    Zenthar::clearCallbacks();
    Zenthar::setServices(Zenthar::SessionServices());
    peer.stop();
}
// The count is fixed at three because one login may take seconds; otherwise the library would
// choose the number itself.
BENCHMARK(BM_LoginToTheHubAgainstThePeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
