#include "app/core/AppClient.h"

#include "app/battle/AppBattleWorld.h"
#include "app/core/AppOnline.h"
#include "app/core/AppPlatform.h"
#include "app/platform/AppClientSeams.h"
#include "app/save/LocalSave.h"
#include "app/server/AppClientFlow.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "app/server/ServerHooks.h"
#include "app/server/SessionAppServices.h"
#include "foundation/localisation/Localization.h"
#include "logic/client/ClientLogic.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"

namespace kv {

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
    // The screens of a resumed battle come with the flow's states; the
    // battle itself starts here so that its state can go in.
    p.hooks.setResumeHook([&p] { return p.world.start(p.logic) != nullptr; });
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
