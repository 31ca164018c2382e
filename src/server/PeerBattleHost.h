#pragma once

#include <atomic>
#include <cstdint>

class PeerConnection;
struct PeerFrame;
class GamePeer;

// The local server's home turns and battles for any number of clients at
// once: end turns are counted; a home-logic-stopped starts a battle of that
// connection's own, the built-in AI playing both sides, run on its reader
// thread on the accelerated clock (ticks as fast as they compute, no 60 Hz
// pacing): the battle state first, then a
// heartbeat with the battle's checksum every 15 ticks up to the battle's
// length. A client's battle never waits for another's.
class PeerBattleHost {
public:
    static constexpr int32_t HEARTBEAT_INTERVAL = 15;

    struct Options {
        int32_t seed = 7; // the battle of connection k uses seed + k
        int32_t ticks = 600;
        // The built-in AI plays both sides (else nobody plays a card).
        bool computerPlays = true;
    };

    PeerBattleHost(GamePeer& peer, const Options& options);
    PeerBattleHost(const PeerBattleHost&) = delete;
    PeerBattleHost& operator=(const PeerBattleHost&) = delete;

    int32_t getTurns() const { return m_turns.load(); }
    int32_t getBattlesStarted() const { return m_battlesStarted.load(); }
    int32_t getBattlesFinished() const { return m_battlesFinished.load(); }
    int64_t getTicksRun() const { return m_ticks.load(); }

    // One whole battle on the calling thread, each heartbeat handed to send
    // (a benchmark hosts battles without a connection). False when the
    // battle state was refused.
    template <class SendHeartbeat>
    static bool runBattle(int32_t seed, int32_t ticks, bool computerPlays, SendHeartbeat&& send);

private:
    void onHomeLogicStopped(PeerConnection& connection);

    GamePeer& m_peer;
    Options m_options;
    std::atomic<int32_t> m_turns{0};
    std::atomic<int32_t> m_battlesStarted{0};
    std::atomic<int32_t> m_battlesFinished{0};
    std::atomic<int64_t> m_ticks{0};
};

#include "server/PeerMatch.h"

template <class SendHeartbeat>
bool PeerBattleHost::runBattle(int32_t seed, int32_t ticks, bool computerPlays, SendHeartbeat&& send)
{
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(seed);
    PeerMatch match;
    if (match.restore(record.data(), static_cast<int32_t>(record.size())) < 0)
        return false;
    if (computerPlays)
        match.letComputerPlay();
    for (int32_t tick = 1; tick <= ticks; ++tick) {
        match.tick();
        if (tick % HEARTBEAT_INTERVAL == 0 && !send(tick / HEARTBEAT_INTERVAL, match.getChecksum()))
            return false;
    }
    return true;
}
