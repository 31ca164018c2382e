#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "server/PeerMatch.h"

class LogicEncodedCommand;
class LogicRealtimeListener;
class PeerConnection;
class PeerUdp;
class SectorCommandMessage;
struct PeerFrame;
class GamePeer;

// What the peer read of one home turn (an end turn or the home logic stopped).
struct PeerTurn {
    int32_t type = 0;
    int32_t tick = 0;
    int32_t checksum = 0;
    std::vector<int32_t> commandTypes;
};

// The peer's side of the home turns, matchmaking and a battle: it reads end
// turns and the home-logic-stopped; a matchmaking command in an end turn
// starts a match (matchmake info, stop home logic); the home-logic-stopped
// is answered with the battle's state; the test moves the peer's battle
// clock, which sends a heartbeat every 15 ticks with the sector commands
// received since the last one and the battle's checksum; a state request is
// answered with the current state (a snapshot of the running battle and the
// echoed commands not yet due); go-home is answered with the home data.
// The battle is the real match (PeerMatch) from the options' seed.
class BattleScript {
public:
    static constexpr int32_t MATCHMAKE_COMMAND_TYPE = 525;

    struct Options {
        int32_t seed = 7;
        bool compressState = false;
    };

    BattleScript(GamePeer& peer, const Options& options);
    ~BattleScript();
    BattleScript(const BattleScript&) = delete;
    BattleScript& operator=(const BattleScript&) = delete;

    // Opens the peer's battle datagram channel: the home-logic-stopped is then
    // answered with its connection info first, and heartbeats go over it
    // once the client has been heard there.
    bool enableUdp();
    // The channel's clock: reads, acknowledges, resends, handles what came.
    void updateUdp(float dt);
    void setUdpSilent(bool silent);
    PeerUdp* getUdp() { return m_udp.get(); }
    int32_t udpCheckCount();

    // Runs the peer's battle up to tick (heartbeats on the way).
    void advanceTo(int32_t tick);
    void sendBattleResult(int32_t ownScore, int32_t opponentScore);

    std::vector<PeerTurn> turns();
    int32_t sectorCommandCount();
    int32_t stateRequestCount();
    int32_t homeDataCount();
    int32_t getBattleChecksum();
    int32_t getBattleTick();
    // The checksum each heartbeat carried, by its tick.
    std::map<int32_t, int32_t> heartbeatChecksums();
    int32_t getBattleMana(int32_t player);
    // The battle state the peer starts every battle from.
    std::vector<uint8_t> startRecord() const { return PeerMatch::setUpRecord(m_options.seed); }
    bool waitUntil(const std::function<bool(BattleScript&)>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The state record of a battle at tick with the queued commands; with a
    // reader (a player index) every deck is written and the reader's is
    // marked as its own.
    static std::vector<uint8_t> stateRecord(LogicRealtimeListener& battle, int32_t tick,
                                            const std::vector<std::unique_ptr<LogicEncodedCommand>>& commands = {},
                                            int32_t reader = -1);
    // A sector state payload: the compressed flag, then the record (zlib
    // with a little-endian length in front when compressed).
    static std::vector<uint8_t> sectorStatePayload(const std::vector<uint8_t>& record, bool compressed);

private:
    void onEndTurn(PeerConnection& connection, const PeerFrame& frame, bool homeLogicStopped);
    void onSectorCommand(const PeerFrame& frame);
    void handleSectorCommand(SectorCommandMessage& message);
    void onStateRequest(PeerConnection& connection);
    void onGoHome(PeerConnection& connection);
    void sendState(PeerConnection& connection);
    void startBattle();
    std::shared_ptr<PeerConnection> link();

    GamePeer& m_peer;
    Options m_options;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int32_t m_connectionIndex;
    PeerMatch m_battle;
    int32_t m_tick;
    std::vector<PeerTurn> m_turns;
    std::map<int32_t, int32_t> m_heartbeats;
    std::vector<std::unique_ptr<LogicEncodedCommand>> m_toEcho;
    std::vector<std::unique_ptr<LogicEncodedCommand>> m_scheduled;
    int32_t m_sectorCommands;
    int32_t m_stateRequests;
    int32_t m_homeData;
    int32_t m_udpChecks;
    std::unique_ptr<PeerUdp> m_udp;
};
