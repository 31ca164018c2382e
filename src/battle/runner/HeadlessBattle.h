#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

class Match;

// What a headless battle is played with.
struct HeadlessBattleOptions {
    enum Players {
        // The default AI on both sides, each seeded from the battle seed: a
        // battle against the computer, drops paid and queued by the players.
        DEFAULT_AI = 0,
        // Seeded random players whose plays come back as confirmed drops 30
        // ticks later, as a server sends them: the battle is recorded.
        RANDOM_ONLINE = 1,
    };

    uint32_t seed = 1;
    Players players = DEFAULT_AI;
    // The default AI's behaviour (7 the general procedure, 1 the plain script).
    int32_t aiMode = 7;
    // The players' rating values, which pace the opponent facing them.
    int32_t ratings[2] = {1000, 1000};
    int32_t level = 0;
    // 2, or 4 for two against two (players 0 and 2 one team, 1 and 3 the
    // other); any other count plays 2.
    int32_t playerCount = 2;
    int32_t playerLevels[4] = {1, 1, 1, 1};
    // Eight packed cards per player (unit in the low 16 bits, level in the
    // high 16); the partners play their team mate's cards in another order.
    int32_t decks[4][8] = {{0, 1, 2, 3, 4, 5, 6, 7},
                           {8, 9, 10, 11, 12, 13, 14, 15},
                           {4, 5, 6, 7, 0, 1, 2, 3},
                           {12, 13, 14, 15, 8, 9, 10, 11}};
    // With the default AI: the built-in opponent's profile for player 1 (a
    // tutorial battle's 100, 105 or 110); -1 the default AI on both sides.
    int32_t aiProfile = -1;
    // A recorded event stream to replay instead of playing (its header holds
    // no player count: playerCount must be the recording's).
    const std::vector<uint8_t>* replay = nullptr;
    int32_t maxTicks = 200000;
    // Times the ticks (see HeadlessBattleResult::timing).
    bool timed = false;
    // Called after every update with the match, as the battle stands then.
    std::function<void(const Match&)> afterUpdate;
    // Asked before every tick: true ends the battle where it stands (its
    // result is then a cut one, for a caller that is going away).
    std::function<bool()> stopRequested;
};

// Processor time of a timed battle's ticks, set-up and loading left out,
// and its split: the world's physics steps (with the contact callbacks they
// make), the players' thinking and the per-tick checksum; the rest is units
// and rules. The split comes from counter readings scaled to the total.
struct HeadlessBattleTiming {
    double ticks = 0.0;
    double physics = 0.0;
    double ai = 0.0;
    double checksum = 0.0;

    double unitsAndRules() const { return ticks - physics - ai - checksum; }
    HeadlessBattleTiming& operator+=(const HeadlessBattleTiming& other);
};

struct HeadlessBattleResult {
    int prepareResult = 0;
    // Why the level was refused (its file and reason), when it was.
    std::string prepareError;
    int replayError = 0;
    int32_t winner = -1;
    int32_t crowns[2] = {0, 0};
    int32_t ticks = 0;
    int32_t plays = 0;
    bool overtime = false;  // regular time ended level and the battle went on
    uint32_t finalChecksum = 0;
    uint64_t checksumDigest = 0; // FNV-1a over every tick's checksum
    std::vector<uint8_t> recording;
    HeadlessBattleTiming timing; // zero unless timed
};

// A whole battle without a screen: the default AI against itself, seeded
// random players in an online battle, or a recording replayed in replay mode.
class HeadlessBattle {
public:
    // The battle rules ("/logic/settings.json") and unit prototypes from the
    // content pack and the resource catalogue from the core pack, once the
    // packs are open. False with the reason when one does not load.
    static bool loadData(std::string& error);
    static void releaseData();
    // Sets a started match up as run() plays it: options, player levels,
    // ratings, decks and the level; against the computer also both players
    // (the match thinks for them). Any other runner of the same battle (a
    // drawn world) starts from here. Match::prepareLevel's result.
    static int prepare(Match& match, const HeadlessBattleOptions& options);
    // Checksums, when given, receives the checksum after every update.
    static HeadlessBattleResult run(const HeadlessBattleOptions& options, std::vector<uint32_t>* checksums = nullptr);
    // Battles with the seeds seed, seed + 1, ...: one FNV-1a digest over every
    // tick's checksum of all of them, in seed order. Jobs threads play them
    // (each battle on its own), so the digest is the same for any count.
    struct Series {
        uint64_t digest = 0;
        int32_t battles = 0;
        int32_t wins[2] = {0, 0};
        int32_t draws = 0;
        // Won in regular time, counted by the winner's crowns (0 to 3).
        int32_t regularWins[4] = {0, 0, 0, 0};
        int32_t overtimes = 0;
        int64_t ticks = 0;
        int64_t plays = 0;
        int32_t failed = 0; // levels refused
        HeadlessBattleTiming timing; // summed over the battles when timed
    };
    static Series runSeries(const HeadlessBattleOptions& options, int32_t count, int32_t jobs = 1);
};

} // namespace kv
