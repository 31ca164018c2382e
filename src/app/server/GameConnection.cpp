#include "app/server/GameConnection.h"

#include "app/results/ResultsServerSeam.h"
#include "app/results/StateGameResults.h"

#include <cstdio>

#include "app/core/AppClient.h"
#include "app/core/AppOnline.h"
#include "app/core/AppSettings.h"
#include "app/flow/FlowServices.h"
#include "app/server/GameFlowServices.h"
#include "app/fight/StateProtoFootball.h"
#include "app/platform/ApplicationSeams.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "app/server/SessionAppServices.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "online/services/MatchMake.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/ZentharInitData.h"
#include "protocol/transport/TransportSettings.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace kv {

namespace gameconnection {

// The flow states' services with the application's own session set-up: a
// fresh client state, the hooks over the client logic, then the session
// toward the configured server. The account the server makes at the first
// login lands in the key store and names the player at every later one.
class GameConnectionFlowServices : public GameFlowServices {
public:
    GameConnectionFlowServices(AppClient& client, std::string host, std::string port)
        : m_client(client), m_host(std::move(host)), m_port(std::move(port))
    {
    }

    void setupServerConnection() override
    {
        ++setups;
        ClientLogic& logic = m_client.logic();
        logic.releaseHomeAndBattle(true);
        logic.setClientState(0);
        // Connection mode 2: the versions are read from the packs, as the
        // server's content check expects.
        m_client.setupServerConnection(2);
        th::MatchMake::registerCallbacks();
        ZentharInitData data;
        data.environment = Zenthar::ENVIRONMENT_PROD;
        data.host = m_host.c_str();
        data.overrideHost = m_host.c_str();
        data.overridePorts.push_back(String(m_port.c_str()));
        data.transport = TransportSettings::fromEnvironment();
        data.forgetStoredAccounts = AppClient::takeFreshAccount();
        Zenthar::init(data);
        m_client.sessionStarted();
    }

    // A matchmade battle: its own match under the runner, the logic's
    // battle over it; the server's state follows.
    void createBattle() override { m_client.startMatchmadeBattle(); }

    int32_t setups = 0;

private:
    AppClient& m_client;
    std::string m_host;
    std::string m_port;
};

class GameConnectionResults : public AppServerDispatcher::ResultsSeam {
public:
    void onBattleResult(QuillonMessage& message) override
    {
        ++received;
        pending = true;
        waited = 0.0f;
        if (auto* result = dynamic_cast<BattleResultMessage*>(&message)) {
            own = result->getValue9();
            other = result->getValue10();
        }
        // The results screen shows the server's rewards and crowns.
        resultsServerSeam().onBattleResult(message);
    }
    void onBattleRewards(const LogicCommand* rewards, const LogicChest* chest) override
    {
        resultsServerSeam().onBattleRewards(rewards, chest);
    }
    int32_t received = 0;
    bool pending = false;
    float waited = 0.0f;
    int32_t own = -1;
    int32_t other = -1;
};

// The session's warnings and errors on stderr: a lost session or a
// refused message says why there (the built-in log drops them).
class StderrSessionLog : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel level, const String& text) override
    {
        if (level != Zenthar::SessionLogLevel::Print) {
            std::fprintf(stderr, "session: %s\n", text.c_str());
        }
    }
};

}  // namespace gameconnection

using gameconnection::GameConnectionFlowServices;
using gameconnection::GameConnectionResults;
using gameconnection::StderrSessionLog;

namespace {

// The results in the battle screen's place, their reveal started with the
// rewards known so far (none, unless the server's record came first: it
// follows with the next home).
void replaceBattleByResults()
{
    f::StateMachine::requestReplace(GameConnection::ResultsId, 0);
    StateGameResults* results = resultsState();
    if (results != nullptr && !results->hasBattleData()) {
        results->setRewards(ResultsRewards{}, -1);
    }
}


}  // namespace

struct GameConnection::Parts {
    std::string host;
    std::string port;
    ApplicationKeyStore keyStore;
    ApplicationDeviceIdentity identity;
    AppClient client;
    SessionAppServices appServices{&client.hooks()};
    GameConnectionFlowServices flowServices{client, host, port};
    GameConnectionResults results;
    StderrSessionLog log;
    Zenthar::MonotonicClock* clock = nullptr;
    bool installed = false;

    Parts(std::string h, std::string p) : host(std::move(h)), port(std::move(p)) {}
};

GameConnection::GameConnection(std::string server)
{
    std::string host;
    std::string port;
    if (!splitServerAddress(server, host, port)) {
        // Nothing answers there: the login state's alert says so.
        host = "127.0.0.1";
        port = "1";
    }
    m_parts = std::make_unique<Parts>(host, port);
}

GameConnection::~GameConnection() { uninstall(); }

void GameConnection::setSessionClock(Zenthar::MonotonicClock* clock) { m_parts->clock = clock; }

void GameConnection::install()
{
    Parts& p = *m_parts;
    if (p.installed) {
        return;
    }
    Zenthar::SessionServices services;
    services.keyStore = &p.keyStore;
    services.identity = &p.identity;
    services.log = &p.log;
    services.clock = p.clock;
    services.serviceHandlers = &p.client.online().serviceHandlers();
    Zenthar::setServices(services);
    setAppServices(&p.appServices);
    p.flowServices.attachClientLogic(&p.client.logic());
    setFlowServices(&p.flowServices);
    p.client.dispatcher().setResultsSeam(&p.results);
    setFightClientLogic(&p.client.logic());
    p.installed = true;
}

void GameConnection::uninstall()
{
    Parts& p = *m_parts;
    if (!p.installed) {
        return;
    }
    setFightClientLogic(nullptr);
    p.client.dispatcher().setResultsSeam(nullptr);
    p.client.stopBattle();
    // Nothing may call into the client once it goes.
    p.appServices.teardownServerConnection(1);
    th::MatchMake::unregisterCallbacks();
    Zenthar::clearCallbacks();
    setFlowServices(nullptr);
    setAppServices(nullptr);
    Zenthar::setServices(Zenthar::SessionServices());
    p.installed = false;
}

void GameConnection::update(float dt)
{
    GameConnectionResults& results = m_parts->results;
    if (!results.pending) {
        return;
    }
    results.waited += dt;
    if (f::StateMachine::topStateId() != BattleScreenId) {
        // The battle screen was left before its end (or never shown): the
        // result stays recorded, nothing to replace.
        if (f::StateMachine::findInStack(BattleScreenId) < 0) {
            results.pending = false;
            return;
        }
        // The battle ended during its pre-match (the other player left, or
        // it was cut short): the pre-match would wait for ever for ticks the
        // server no longer sends. It goes, and the results follow.
        if (f::StateMachine::topStateId() == PreMatchId && results.waited >= ResultsDelaySeconds &&
            !f::StateMachine::isTransitioning()) {
            f::StateMachine::pop();
            results.pending = false;
            replaceBattleByResults();
        }
        return;
    }
    if (results.waited >= ResultsDelaySeconds && !f::StateMachine::isTransitioning()) {
        results.pending = false;
        replaceBattleByResults();
    }
}

AppClient& GameConnection::client() { return m_parts->client; }
int32_t GameConnection::logins() const { return m_parts->flowServices.setups; }
int32_t GameConnection::resultsReceived() const { return m_parts->results.received; }
int32_t GameConnection::ownCrowns() const { return m_parts->results.own; }
int32_t GameConnection::opponentCrowns() const { return m_parts->results.other; }

}  // namespace kv
