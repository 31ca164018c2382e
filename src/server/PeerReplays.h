#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class PeerConnection;
class GamePeer;

// One battle the peer recorded for its replay lists.
struct PeerReplay {
    int32_t replayLow = 0;
    int32_t replayKey = 0;
    int32_t ageSeconds = 0;
    uint32_t seed = 0; // the battle's seed
    int32_t ticks = 0;
    int32_t playerCount = 2; // 4: two against two
    std::vector<uint8_t> recording; // as the battle recorded it
    std::vector<uint8_t> packed;    // length-prefixed zlib form, as sent
    uint32_t finalChecksum = 0;
    int32_t winner = -1;        // the winning team, -1 a draw
    int32_t crowns[2] = {0, 0}; // per team
    // The players' levels as the recording's header holds them, level - 1
    // (the battle log's "lvl": a replay must start its players at these).
    int32_t levels[4] = {0, 0, 0, 0};
    // The cards each player played (unit low 16 bits, level high 16): a
    // replay deals its hands from them.
    int32_t decks[4][8] = {};
    std::string battleLog; // JSON, as the battle report stream lists it
    std::string tvBattleLog; // the TV's: its one-on-one players named, with trophies
};

// The peer's replays: on first need it plays seeded battles of random
// players (one on one, and one two against two when asked), keeps each
// recording packed, and answers the TV, the battle report stream and replay
// fetches from them (an unknown replay fails). The TV lists the team battle
// last; the battle report stream has only the one-on-one battles.
// Needs the battle data loaded (the packs open); without it the lists are
// empty and every fetch fails.
class PeerReplays {
public:
    static constexpr int32_t REPLAY_COUNT = 3;
    static constexpr int32_t FIRST_REPLAY_ID = 7000;
    static constexpr int32_t FETCH_FAILED_UNKNOWN = 1;
    // The team battle is cut here: four players take long to play, and a
    // minute shows the four of them at work.
    static constexpr int32_t TEAM_REPLAY_TICKS = 60 * 60;

    // maxTicks cuts each battle short (0: played to its end); a replay of a
    // cut recording runs to the same tick. teamTicks above 0 also plays a
    // two-against-two battle cut at that tick.
    PeerReplays(GamePeer& peer, uint32_t seed, int32_t count = REPLAY_COUNT, int32_t maxTicks = 0,
                int32_t teamTicks = 0);

    ~PeerReplays();
    PeerReplays(const PeerReplays&) = delete;
    PeerReplays& operator=(const PeerReplays&) = delete;

    // The battle log the TV lists for a recorded battle: a one-on-one names
    // sample ladder players (by index), their trophies and the trophies the
    // winner took by the shared exchange rule.
    static std::string tvBattleLog(const PeerReplay& replay, int32_t index);

    // Plays the battles the first time (thread-safe); shortest first, the
    // shortest the newest.
    const std::vector<PeerReplay>& replays();
    // The two-against-two battles, played with the others (empty unless asked).
    const std::vector<PeerReplay>& teamReplays();
    // True while one of the battles is being played.
    bool recording() const { return m_recording.load(); }

    // Runs `then` on the connection at once if the battles are played, else plays them on a thread of its
    // own and runs it there once they are (if that connection is still
    // there): playing them takes seconds, and a connection's handler must
    // not hold its later frames (keep-alives) that long.
    void whenReady(int32_t connection, std::function<void(PeerConnection&)> then);

    // The versions a connection's client logged in with. The lists sent to
    // it carry them (the server plays the same content), so that client can
    // watch the recordings; the last TV entry carries a newer content
    // version, as a replay recorded before an update would.
    struct Versions {
        int32_t major = 0;
        int32_t build = 0;
        int32_t content = 0;
    };
    void noteClientVersions(int32_t connection, const Versions& versions);
    Versions clientVersions(int32_t connection);
    // Fetches get each recording damaged: its length prefix kept, the packed
    // bytes after it spoilt so they no longer inflate.
    void setDamaged(bool damaged) { m_damaged = damaged; }
    static std::vector<uint8_t> damagedForm(const std::vector<uint8_t>& packed);
    // A player's cards (unit low 16 bits, level high 16; -1 empty) as a
    // battle log's "spells" list them.
    static std::string logSpells(const int32_t deck[8]);
    // Fetches get each recording ending early: Packed sends the first half
    // of the packed bytes (the zlib stream stops short of what its prefix
    // promises); Recording packs the first half of the recording whole
    // (it inflates, and its events stop short of their end mark).
    enum class Cut { None, Packed, Recording };
    void setCut(Cut cut) { m_cut = cut; }
    static std::vector<uint8_t> cutForm(const PeerReplay& replay, Cut cut);
    // Told of each TV list asked for, with the asking client's versions
    // (the server stamps them on the player's home). Set before serving.
    // One line per recording fetched (its ticks, crowns and final
    // checksum): what a replay of it must end with.
    void setLog(std::function<void(const std::string& line)> log) { m_log = std::move(log); }
    void setTvAskedHook(std::function<void(int32_t connection, const Versions& versions)> hook)
    {
        m_tvAsked = std::move(hook);
    }

    // A battle played on this server: its recording (as the match recorded
    // it) and its battle log, listed first in each account's battle report
    // stream, newest first, and fetched like the others. Thread-safe.
    static constexpr int32_t FIRST_PLAYED_ID = 9000;
    static constexpr size_t PLAYED_KEPT = 25; // per account, the oldest go
    void addPlayedBattle(const std::vector<int32_t>& accounts, const std::string& battleLog,
                         const std::vector<uint8_t>& recording);
    // The played battles an account's log lists, newest first.
    std::vector<PeerReplay> playedBattles(int32_t account);

private:
    void install(GamePeer& peer);
    // The bytes a fetch gets: the packed recording, or its damaged or cut form.
    std::vector<uint8_t> sentForm(const PeerReplay& replay) const;

    void markReady();
    void play();
    PeerReplay record(uint32_t seed, int32_t players, int32_t maxTicks);

    GamePeer& m_peer;
    uint32_t m_seed;
    int32_t m_count;
    int32_t m_maxTicks;
    int32_t m_teamTicks;
    std::once_flag m_played;
    std::vector<PeerReplay> m_replays;
    std::vector<PeerReplay> m_teamReplays;
    std::mutex m_readyMutex;
    bool m_ready = false;
    std::vector<std::pair<int32_t, std::function<void(PeerConnection&)>>> m_whenReady;
    std::thread m_player;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_recording{false};
    std::mutex m_versionsMutex;
    std::map<int32_t, Versions> m_versions;
    std::atomic<bool> m_damaged{false};
    std::atomic<Cut> m_cut{Cut::None};
    std::function<void(int32_t, const Versions&)> m_tvAsked;
    std::function<void(const std::string&)> m_log;
    struct Played {
        PeerReplay replay;
        std::vector<int32_t> accounts;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex m_playedMutex;
    std::vector<Played> m_playedList; // oldest first
    int32_t m_playedCount = 0;
};
