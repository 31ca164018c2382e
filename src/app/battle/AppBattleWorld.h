#pragma once

#include <cstdint>
#include <memory>

class LogicGameBattle;

namespace kv {

class ClientLogic;
class Match;

// The match of the battle being played, owned here until the next battle
// or stop: a fresh match (unit layer, world resources) started for each
// battle, the application's battle runner started on it, and the client
// logic's battle created over it. A server battle (mode 0 or 1) is stepped
// by the session's ticks through the battle logic; a local one (2, 3) by
// the runner's update. The previous match stays alive until the logic has
// replaced the battle that drives it.
class AppBattleWorld {
public:
    AppBattleWorld();
    ~AppBattleWorld();
    AppBattleWorld(const AppBattleWorld&) = delete;
    AppBattleWorld& operator=(const AppBattleWorld&) = delete;

    // The battle logic of the new match (the logic's current battle).
    LogicGameBattle* start(ClientLogic& logic, int32_t mode = 0, int32_t seed = 0);
    // Stops the runner and releases the logic's battle and then the match.
    void stop(ClientLogic& logic);

    Match* match() const;
    bool isRunning() const { return m_world != nullptr; }

private:
    struct World;
    void releaseWorld();

    std::unique_ptr<World> m_world;
};

}  // namespace kv
