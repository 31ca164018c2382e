#include "app/core/AppClient.h"

#include "app/battle/AppBattleWorld.h"
#include "app/core/AppOnline.h"
#include "app/core/AppPlatform.h"
#include "app/fight/StateProtoFootball.h"
#include "app/platform/AppClientSeams.h"
#include "app/save/LocalSave.h"
#include "app/server/AppClientFlow.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "app/server/ServerHooks.h"
#include "app/server/SessionAppServices.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "logic/client/ClientLogic.h"
#include "platform/analytics/Analytics.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"

namespace kv {

namespace {

// The battle comes back over the hub: from the login the hub goes on top,
// elsewhere every state above it goes; then the battle and its screen.
bool resumeBattleAtLogin(AppBattleWorld& world, ClientLogic& logic)
{
    Analytics::logLogin(true, "");
    Analytics::logContinueBattleFromStartup();
    if (f::StateMachine::topStateId() == StateIdLogin) {
        f::StateMachine::push(StateIdMain, 0);
    } else if (f::StateMachine::findInStack(StateIdMain) >= 0) {
        while (f::StateMachine::stackCount() > 1 && f::StateMachine::topStateId() != StateIdMain) {
            f::StateMachine::pop();
        }
    }
    if (world.start(logic) == nullptr) {
        return false;
    }
    f::StateMachine::push(StateProtoFootball::Id, 0);
    return true;
}

}  // namespace

// Declaration order is construction order; the reverse is teardown.
struct AppClient::Parts {
    // The store outlives the billing manager that buys through it.
    AppPlatform platform;
    // Outlives the session's use of its handlers (the session is stopped
    // before the client goes).
    AppOnline online;
    LogicGameMessageFactory factory;
    Zenthar::ClientSessionAdapter session;
    AppClientFlow flow;
    AppServerDispatcher dispatcher;
    ClientMessageDecoder decoder{&factory, &dispatcher};
    AppBattleWorld world;
    ClientLogic logic{ClientServices{.session = &session,
                                     .appFlow = &flow,
                                     .platform = &appClientPlatform(),
                                     .messaging = &decoder,
                                     .battleView = &appBattleView()}};
    ClientLogicHookTarget hooks{logic};
    bool hooksInstalled = false;
};

AppClient::AppClient() : m_parts(std::make_unique<Parts>())
{
    Parts& p = *m_parts;
    p.dispatcher.setLogic(&p.logic);
    // The server resumes a battle that ran when the player logged in.
    p.hooks.setResumeHook([&p] { return resumeBattleAtLogin(p.world, p.logic); });
}

AppClient::~AppClient()
{
    Parts& p = *m_parts;
    // The session must not call into what goes now.
    if (p.hooksInstalled) {
        ServerHooks::uninstall();
    }
    p.world.stop(p.logic);
    p.dispatcher.setLogic(nullptr);
}

ClientLogic& AppClient::logic() { return m_parts->logic; }
AppClientFlow& AppClient::flow() { return m_parts->flow; }
AppServerDispatcher& AppClient::dispatcher() { return m_parts->dispatcher; }
ClientLogicHookTarget& AppClient::hooks() { return m_parts->hooks; }
AppBattleWorld& AppClient::battleWorld() { return m_parts->world; }
AppOnline& AppClient::online() { return m_parts->online; }

void AppClient::setupServerConnection(int32_t connectionMode)
{
    // A new login starts from empty lists and a fresh product table.
    m_parts->online.unregister();
    m_parts->online.registerReceivers();
    SessionAppServices::setupServerConnection(&m_parts->hooks, connectionMode);
    m_parts->hooksInstalled = true;
}

void AppClient::sessionStarted()
{
    m_parts->online.sessionStarted();
    // An account switch ends with the new session.
    m_parts->flow.setAccountSwitching(false);
    // The login tells the server the player's language (English when none
    // is chosen yet).
    if (Zenthar::ServerConnection* connection = Zenthar::getServerConnection()) {
        const int32_t language = Localization::getCurrentLanguage();
        connection->setLanguage(language >= 0 && language < Localization::NO_LANGUAGE ? language : 0);
    }
}

namespace {
bool g_appClientFreshAccount = false;
}  // namespace

void AppClient::requestFreshAccount() { g_appClientFreshAccount = true; }

bool AppClient::takeFreshAccount()
{
    if (!g_appClientFreshAccount) {
        return false;
    }
    g_appClientFreshAccount = false;
    localData().pendingTutorialStep = 0;
    return true;
}

LogicGameBattle* AppClient::startMatchmadeBattle() { return m_parts->world.start(m_parts->logic); }

void AppClient::stopBattle() { m_parts->world.stop(m_parts->logic); }

}  // namespace kv
