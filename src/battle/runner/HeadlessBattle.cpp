/*
 * Plays whole battles without drawing them, in one of three ways: the default AI thinking inside
 * the match, random players whose drops are queued from outside, or a recorded stream. loadData()
 * has to succeed first; run() then builds a match, has prepare() set it up, and ticks it until it
 * finishes or is cut off, folding the checksum of each tick into a digest. runSeries() spreads
 * run() over threads with consecutive seeds and joins the results in seed order. The loaded data
 * is shared by the battles, while the match, its listener and its players belong to a single run()
 * call.
 */
#include "battle/runner/HeadlessBattle.h"

#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/common/BattlePhaseClock.h"
#include "battle/components/UnitAnimTable.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/Match.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/runner/ContentCheck.h"
#include "battle/runner/RandomPlayer.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/Clock.h"
#include "foundation/util/Fnv1a.h"
#include "foundation/util/WrapInt.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace kv {

namespace {

constexpr int HEADLESS_DROP_DELAY = 30;

// Settles the count in one place for prepare() and run(), so a stray 3 or 0 becomes 2 and player
// indexes stay inside the four-entry option arrays.
int playerCountOf(const HeadlessBattleOptions& options) { return options.playerCount == 4 ? 4 : 2; }

// Counts the drops the battle performs.
class HeadlessLaunchCounter : public GameWorldListener {
public:
    void onUnitLaunched(int, int, int) override { ++launched; }
    int32_t launched = 0;
};

} // namespace

HeadlessBattleTiming& HeadlessBattleTiming::operator+=(const HeadlessBattleTiming& other)
{
    ticks += other.ticks;
    physics += other.physics;
    ai += other.ai;
    checksum += other.checksum;
    return *this;
}

// The order matters: the prototypes are loaded through the catalogue's resources, and the fault
// check at the end reads the rules, the catalogue and the prototypes together.
bool HeadlessBattle::loadData(std::string& error)
{
    uint32_t length = 0;
    std::string reason;
    uint8_t* text = f::ResourcePack::readWhole("/logic/settings.json", 4, 0, length, reason);
    if (text == nullptr) {
        error = "/logic/settings.json: " + reason;
        return false;
    }
    const bool parsed = BattleConfig::load(reinterpret_cast<const char*>(text), static_cast<int32_t>(length));
    delete[] text;
    if (!parsed) {
        error = "/logic/settings.json: not battle rules";
        return false;
    }
    if (!Resources::init(Resources::DEFAULT_FILE)) {
        error = "resource catalogue did not load";
        return false;
    }
    // The units' keyframed actions (drawing only; a missing file gives the fallback table).
    const int actions = UnitAnimTable::loadProcessTable();
    if (actions != UnitAnimTable::LOAD_OK && actions != UnitAnimTable::LOAD_MISSING) {
        error = std::string(UnitAnimTable::DEFAULT_FILE) + ": unit animation table code " + std::to_string(actions);
        return false;
    }
    const int prototypes = prototypeCatalogue().loadFromPack(&catalogueResources());
    if (prototypes != 0) {
        error = "/world/level/assets.bin: level reader code " + std::to_string(prototypes);
        return false;
    }
    // Values no battle can be played on are refused here, before any battle.
    const std::vector<std::string> faults = battleContentFaults();
    // Joins the faults into one text with "; " between them. The text is appended, so error should
    // come in empty or its old contents stay in front.
    for (const std::string& fault : faults) {
        error += (error.empty() ? "" : "; ") + fault;
    }
    return faults.empty();
}

// Undoes loadData() in reverse: the prototypes were loaded through the catalogue's resources, so
// they go before the catalogue shuts down.
void HeadlessBattle::releaseData()
{
    prototypeCatalogue().release();
    UnitAnimTable::install(nullptr);
    Resources::shutdown();
}

// Works on a match that start() has already been called on. Options, levels, ratings and decks go
// in before prepareLevel(), and the default AIs are added only once the level has been accepted.
int HeadlessBattle::prepare(Match& match, const HeadlessBattleOptions& options)
{
    const bool replaying = options.replay != nullptr;
    const bool computer = !replaying && options.players == HeadlessBattleOptions::DEFAULT_AI;
    const int count = playerCountOf(options);
    int32_t levels[Match::MAX_PLAYERS] = {options.playerLevels[0], options.playerLevels[1], options.playerLevels[2],
                                          options.playerLevels[3]};
    if (replaying) {
        match.replayReader.setStream(options.replay->data(), options.replay->size());
        // The header's player levels are the first two players' (level - 1).
        if (options.replay->size() >= 12) {
            // Each level is a little-endian 32-bit word, at bytes 4 and 8, hence the 12 byte
            // minimum. Bytes 2, 0, 0, 0 give level 3. Players 2 and 3 keep the levels from the
            // options.
            for (int i = 0; i < 2; ++i) {
                const uint8_t* p = options.replay->data() + 4 + 4 * i;
                levels[i] = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24)) + 1;
            }
        }
    }
    // Gives each side its own seed: battle seed 1 gives 32 and 33 for players 0 and 1, and battle
    // seed 2 gives 63 and 64. The factor 31 is larger than the player count, so neighbouring
    // battles of a series do not share seeds. run() uses the same formula for the random players.
    const auto aiSeed = [&](int i) { return options.seed * 31u + static_cast<uint32_t>(i) + 1u; };
    if (computer) {
        // The opponent's profile picks the battle's challenge: it plays from
        // the start, as in a battle against the computer.
        for (AiPlayer*& ai : match.aiPlayers) {
            // The match owns these players, so an old one is deleted before its slot is cleared.
            // The loop further down fills only empty slots, which is how a profile opponent in
            // slot 1 keeps its place.
            delete ai;
            ai = nullptr;
        }
        if (options.aiProfile >= 0) {
            match.aiProfile = options.aiProfile;
            match.aiPlayers[1] = createAiPlayer(match, 1, 0, 0, 0, aiSeed(1), options.aiProfile);
        }
    }
    match.setOptions(count, options.seed, replaying ? 3 : (computer ? 2 : 0), -1, options.level, -1);
    Match::PlayerLevelRecord records[Match::MAX_PLAYERS] = {};
    for (int i = 0; i < count; ++i) {
        records[i] = {levels[i], nullptr};
    }
    match.setPlayerLevels(records, count);
    for (int i = 0; i < count; ++i) {
        // Teams alternate by index, so players 0 and 2 take the first rating and 1 and 3 the
        // second.
        match.players[i].rating = options.ratings[i & 1];
        match.players[i].secondValue = options.ratings[i & 1];
    }
    match.setDecks(&options.decks[0][0], count);
    // The countdown is handed over in ticks, 60 to the second: 3 seconds become 180.
    const int prepared = match.prepareLevel(BattleConfig::getCountDownSeconds() * 60);
    // Replays and random players stop here, since neither needs an AI inside the match.
    if (prepared != Match::PREPARE_OK || !computer) {
        return prepared;
    }
    // Every side thinks inside the match's tick; the match owns them.
    match.aiPlaysAll = true;
    for (int i = 0; i < count; ++i) {
        if (match.aiPlayers[i] != nullptr) {
            continue;
        }
        AiPlayer* ai = createAiPlayer(match, i, 0, 0, 0, aiSeed(i), -1);
        ai->random.setSeed(aiSeed(i));
        ai->mode = options.aiMode;
        match.aiPlayers[i] = ai;
    }
    return prepared;
}

// Plays one battle from set-up to result. The checks inside the loop keep a fixed order within a
// tick: queued events, the random players' choices, the update, then the checksum. Moving one of
// them changes the checksums.
HeadlessBattleResult HeadlessBattle::run(const HeadlessBattleOptions& options, std::vector<uint32_t>* checksums)
{
    HeadlessBattleResult result;
    const bool replaying = options.replay != nullptr;
    const bool computer = !replaying && options.players == HeadlessBattleOptions::DEFAULT_AI;
    // Declared first: the match calls them until it is gone.
    UnitLayer units;
    HeadlessLaunchCounter launches;
    Match match;
    match.setUnitSystem(&units);
    match.setResources(&catalogueResources());
    match.setListener(&launches);
    // The same choice of mode is passed to setOptions() in prepare(): 3 for a replay, 2 for the
    // default AI, 0 for random players. The two have to be changed together.
    match.mode = replaying ? 3 : (computer ? 2 : 0);
    match.start(false, true);
    result.prepareResult = prepare(match, options);
    result.prepareError = match.prepareError();
    result.replayError = match.replayReader.error();
    // A refused recording is not played at all.
    if (result.prepareResult != Match::PREPARE_OK || result.replayError != ReplayReader::OK) {
        // The caller gets the error codes with the other fields at their defaults, so winner is
        // still -1 and the recording is empty.
        return result;
    }
    const int count = playerCountOf(options);
    std::unique_ptr<RandomPlayer> players[Match::MAX_PLAYERS];
    // The slots stay null in the other two modes, so a test of players[0] further down is enough
    // to tell the modes apart.
    if (!replaying && !computer) {
        for (int i = 0; i < count; ++i) {
            players[i] = std::make_unique<RandomPlayer>(i, options.seed * 31u + static_cast<uint32_t>(i) + 1u);
        }
    }
    Fnv1a64 digest;
    const bool timed = options.timed;
    uint64_t checksumCounts = 0;
    BattlePhaseClock::setRunning(timed);
    const double startSeconds = timed ? getThreadCpuSeconds() : 0.0;
    const uint64_t startCount = timed ? BattlePhaseClock::now() : 0;
    while (match.state != Match::FINISHED && match.tick < options.maxTicks) {
        // Asked before any work of the tick, so a stopped battle still has a checksum for each
        // tick it ran.
        if (options.stopRequested && options.stopRequested()) {
            break;
        }
        // As the battle screen does: this tick's events before the step.
        match.events.deliver(match, match.tick);
        if (!replaying && !computer && match.state == Match::RUNNING) {
            // The server's result is known at once, so the battle finishes
            // inside the update that ends it, as a replay does: the last
            // world step then runs on the same cleared tower slots.
            match.setServerResult(match.tick);
        }
        if (players[0] != nullptr && (match.state == Match::SERVER_RESULT || match.state == Match::OUT_OF_SYNC)) {
            for (int i = 0; i < count; ++i) {
                AiDecision decision;
                {
                    const BattlePhaseClock::Scope clock(&BattlePhaseClock::Counts::ai);
                    players[i]->think(match, decision, 1.0f / 60.0f);
                }
                // The match has to accept the card before a drop is queued; a refused one is
                // simply forgotten and not counted as a play.
                if (decision.kind != AiDecision::CARD || match.playCard(i, decision.value, 0) != 0) {
                    continue;
                }
                const int32_t drop[GameEventAddUnit::WORDS] = {i,
                                                               decision.value,
                                                               decision.level,
                                                               decision.baseX,
                                                               decision.baseY,
                                                               decision.aimX,
                                                               decision.aimY};
                // The drop is stamped 30 ticks ahead: a card accepted at tick 100 comes down with
                // the events of tick 130.
                match.events.add(new GameEventAddUnit(match.tick + HEADLESS_DROP_DELAY, drop));
                ++result.plays;
            }
        }
        match.update(1.0f / 60.0f);
        if (match.state == Match::ENDED_LOCALLY) {
            // The server's result arrives at once: the battle finishes where
            // it ended, in the same update a replay finishes it.
            match.setServerResult(match.tick);
            match.endMatch();
        }
        if (options.afterUpdate) {
            options.afterUpdate(match);
        }
        const uint64_t checksumStart = timed ? BattlePhaseClock::now() : 0;
        const uint32_t checksum = match.getChecksum();
        digest.addInt32(static_cast<int32_t>(checksum));
        if (checksums != nullptr) {
            checksums->push_back(checksum);
        }
        if (timed) {
            checksumCounts += BattlePhaseClock::now() - checksumStart;
        }
    }
    if (timed) {
        const uint64_t spanCounts = BattlePhaseClock::now() - startCount;
        HeadlessBattleTiming& t = result.timing;
        t.ticks = getThreadCpuSeconds() - startSeconds;
        // Phases are measured in counter readings but reported in seconds, so the loop's processor
        // time is spread over its span. With 0.5 seconds over 1,000,000 counts, a phase of 200,000
        // counts becomes 0.1 seconds. A span of zero gives zeros instead of a division by zero.
        const double perCount = spanCounts == 0 ? 0.0 : t.ticks / static_cast<double>(spanCounts);
        t.physics = static_cast<double>(BattlePhaseClock::counts().physics) * perCount;
        t.ai = static_cast<double>(BattlePhaseClock::counts().ai) * perCount;
        t.checksum = static_cast<double>(checksumCounts) * perCount;
        BattlePhaseClock::setRunning(false);
    }
    int32_t record[4];
    match.getResult(record);
    result.winner = record[0];
    result.crowns[0] = record[1];
    result.crowns[1] = record[2];
    result.ticks = record[3];
    // A time limit above the regular one means the battle was extended: with 180 seconds of play,
    // any limit over 10800 ticks is overtime.
    result.overtime = match.timeLimitTicks > WrapInt::mul(BattleConfig::getPlayTimeSeconds(), 60);
    result.finalChecksum = match.getChecksum();
    result.checksumDigest = digest.value();
    // A battle cut off at the tick limit still hands out a closed recording.
    if (!replaying) {
        match.recorder.finish();
    }
    result.recording = match.recorder.data();
    // These drops happen inside the match, so the listener's count is used. Random players were
    // counted as their cards were accepted, and a replay leaves plays at 0.
    if (computer) {
        result.plays = launches.launched;
    }
    return result;
}

// Workers take the next index under the lock, play that battle outside it, then store the result
// and fold whatever is ready. Battles may finish in any order, but they enter the digest by seed.
HeadlessBattle::Series HeadlessBattle::runSeries(const HeadlessBattleOptions& options, int32_t count, int32_t jobs)
{
    Series series;
    Fnv1a64 digest;
    // A finished battle waits here until every earlier seed is in the digest.
    struct Finished {
        bool done = false;
        HeadlessBattleResult result;
        std::vector<uint32_t> checksums;
    };
    // Sized once before any thread starts, so slots never move while workers fill them. A negative
    // count gives an empty list and an empty series.
    std::vector<Finished> finished(static_cast<size_t>(std::max(count, 0)));
    std::mutex lock;
    int32_t next = 0;
    int32_t folded = 0;
    // Changes the shared totals and the digest, so it is called only with the lock held. A battle
    // whose level was refused adds to battles and failed and to nothing else.
    const auto fold = [&](Finished& f) {
        ++series.battles;
        const HeadlessBattleResult& r = f.result;
        if (r.prepareResult != Match::PREPARE_OK) {
            ++series.failed;
            return;
        }
        for (const uint32_t checksum : f.checksums) {
            digest.addInt32(static_cast<int32_t>(checksum));
        }
        if (r.overtime) {
            ++series.overtimes;
        }
        if (r.winner == 0 || r.winner == 1) {
            ++series.wins[r.winner];
            if (!r.overtime) {
                // Clamped so that an unexpected crown count cannot index outside the four entries.
                ++series.regularWins[std::clamp(r.crowns[r.winner], 0, 3)];
            }
        } else {
            ++series.draws;
        }
        series.ticks += r.ticks;
        series.plays += r.plays;
        series.timing += r.timing;
    };
    const auto work = [&] {
        for (;;) {
            int32_t i = 0;
            {
                const std::lock_guard<std::mutex> held(lock);
                if (next >= count) {
                    return;
                }
                i = next++;
            }
            // The copy carries the callbacks along. With more than one job they are called from
            // several threads at once, so they must be able to bear that.
            HeadlessBattleOptions one = options;
            one.seed = options.seed + static_cast<uint32_t>(i);
            std::vector<uint32_t> checksums;
            HeadlessBattleResult r = run(one, &checksums);
            const std::lock_guard<std::mutex> held(lock);
            Finished& slot = finished[static_cast<size_t>(i)];
            slot.result = std::move(r);
            slot.checksums = std::move(checksums);
            slot.done = true;
            // If battle 2 finishes first it waits in its slot; when battle 0 arrives only 0 is
            // folded, and when 1 arrives both 1 and 2 are.
            for (; folded < count && finished[static_cast<size_t>(folded)].done; ++folded) {
                fold(finished[static_cast<size_t>(folded)]);
                // Replacing the slot frees its checksums and recording early, so a long series
                // does not keep them all in memory.
                finished[static_cast<size_t>(folded)] = Finished{true, {}, {}};
            }
        }
    };
    // At least one thread and no more than there are battles: 8 jobs for 3 battles gives 3, and 0
    // jobs gives 1.
    const int32_t threads = std::clamp(jobs, 1, std::max(count, 1));
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread works as well; with one job no thread is started.
    for (int32_t t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    // All workers must be done before the totals are read or this function returns, because they
    // use its local variables by reference.
    for (std::thread& worker : workers) {
        worker.join();
    }
    series.digest = digest.value();
    return series;
}

} // namespace kv
