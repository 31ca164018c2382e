#pragma once

#include <cstdint>
#include <memory>

class LogicGameBattle;

namespace kv {

class AppBattleWorld;
class AppClientFlow;
class AppOnline;
class AppServerDispatcher;
class ClientLogic;
class ClientLogicHookTarget;

// The client logic with every neighbour the application gives it: the
// session adapter, the application flow, the message dispatcher and its
// decoder, the application's platform and battle view, the session hooks
// over it and the battle world. Built in the order their references need
// (the dispatcher before the logic, the battle world outliving the logic's
// battle); one per process, made by the program that runs the client.
class AppClient {
public:
    AppClient();
    ~AppClient();
    AppClient(const AppClient&) = delete;
    AppClient& operator=(const AppClient&) = delete;

    ClientLogic& logic();
    AppClientFlow& flow();
    AppServerDispatcher& dispatcher();
    ClientLogicHookTarget& hooks();
    AppBattleWorld& battleWorld();
    // The online services; their message handlers go into the session's
    // services before the session starts.
    AppOnline& online();

    // The session hooks over this client, the online services' receivers,
    // then the versions (connection mode 0: the local server). Removed again
    // when the client goes.
    void setupServerConnection(int32_t connectionMode);
    // Right after the session was initialised: billing products and the
    // login providers' binding requests.
    void sessionStarted();
    // A matchmade battle was found: its match and battle logic, before the
    // server's state for it arrives.
    LogicGameBattle* startMatchmadeBattle();
    // The battle world and the logic's battle go.
    void stopBattle();

    // After the player wiped the local progress: the next set-up logs in as
    // a new player. takeFreshAccount is true once per request (the session's
    // init record then forgets the stored accounts) and clears the saved
    // pending tutorial step with it.
    static void requestFreshAccount();
    static bool takeFreshAccount();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace kv
