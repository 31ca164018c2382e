#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Zenthar {
class MonotonicClock;
}

namespace kv {

class AppClient;

// The client as the game runs it against a server: the client logic and its
// neighbours, the application and flow services over the real session, the
// account kept in the device's key store (beside the save file), and the way
// from a battle's result through the results screen back to the hub. One per
// process; install() before the application's init, uninstall() after its
// deinit (which tears the session down through the services).
class GameConnection {
public:
    // The battle screen, the results screen.
    static constexpr int32_t BattleScreenId = 45;
    static constexpr int32_t ResultsId = 28;
    // The pre-match shown over the battle screen.
    static constexpr int32_t PreMatchId = 31;
    // The battle screen's own ending (crowns, the HUD sliding out) before
    // the results replace it.
    static constexpr float ResultsDelaySeconds = 2.0f;

    // server: "HOST:PORT".
    explicit GameConnection(std::string server);
    ~GameConnection();
    GameConnection(const GameConnection&) = delete;
    GameConnection& operator=(const GameConnection&) = delete;

    // The session's clock for round trips and reply ages (borrowed; null: the
    // steady clock). Before install().
    void setSessionClock(Zenthar::MonotonicClock* clock);
    void install();
    void uninstall();
    // Each frame after the application's: leads a finished battle to the
    // results.
    void update(float dt);

    AppClient& client();
    int32_t logins() const;
    int32_t resultsReceived() const;
    // The last result's crowns (own, opponent's); -1 before any.
    int32_t ownCrowns() const;
    int32_t opponentCrowns() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace kv
