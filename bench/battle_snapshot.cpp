// Battle snapshots at mid-battle of the sample data (seed 5, 800 ticks of
// random play): writing with compression and reading into a match, with
// the uncompressed and compressed sizes.
#include "BattleBenchSupport.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/Match.h"
#include "battle/runner/RandomPlayer.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "battle/snapshot/SnapshotContainer.h"
#include "battle/units/UnitLayer.h"
#include "foundation/battleconfig/BattleConfig.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Plays the battle to the tick as the headless runner does.
void playTo(kv::Match& match, int32_t until)
{
    match.mode = 0;
    match.start(false, true);
    match.setOptions(2, 5, 0, -1, 0, -1);
    const kv::Match::PlayerLevelRecord levels[2] = {{1, nullptr}, {1, nullptr}};
    match.setPlayerLevels(levels, 2);
    const int32_t decks[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    match.setDecks(decks, 2);
    match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60);
    // Fixed seeds, so the write and the read benchmark start from the same sequence of random
    // play.
    kv::RandomPlayer players[2] = {kv::RandomPlayer(0, 156u), kv::RandomPlayer(1, 157u)};
    // A battle that finishes early ends the loop too, so the match can stand at a tick below
    // until.
    while (match.tick < until && match.state != kv::Match::FINISHED) {
        // Due events go in before the players think and before update() moves the match on, so a
        // drop takes part in the tick it was set for.
        match.events.deliver(match, match.tick);
        if (match.state == kv::Match::RUNNING) {
            // The players below act only in SERVER_RESULT, so a running match is given its result
            // for the current tick first.
            match.setServerResult(match.tick);
        }
        // The state is tested again before each player, so the second does not think if the first
        // one's turn changed it.
        for (int i = 0; i < 2 && match.state == kv::Match::SERVER_RESULT; ++i) {
            kv::AiDecision d;
            players[i].think(match, d, 1.0f / 60.0f);
            // The order of the tests matters: playCard() acts on the match, so it runs for card
            // decisions alone, and a drop is queued only when it returns 0.
            if (d.kind == kv::AiDecision::CARD && match.playCard(i, d.value, 0) == 0) {
                const int32_t drop[7] = {i, d.value, d.level, d.baseX, d.baseY, d.aimX, d.aimY};
                // The drop lands 30 ticks after the play, half a second at 60 ticks per second: a
                // card played at tick 100 is delivered at tick 130.
                match.events.add(new kv::GameEventAddUnit(match.tick + 30, drop));
            }
        }
        match.update(1.0f / 60.0f);
    }
}

// The match at tick 800 with its unit layer (declared first: the match
// calls it until it is gone).
struct MidBattle {
    kv::UnitLayer units;
    kv::Match match;
    MidBattle()
    {
        // The unit layer must be attached before playTo() starts the match and lets units appear.
        match.setUnitSystem(&units);
        playTo(match, 800);
    }
    ~MidBattle() { match.stop(); }
};

void BM_SnapshotWrite(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    // The battle is played once, outside the timed loop, and not advanced after it, so each pass
    // writes the same state.
    MidBattle mid;
    kv::Match& match = mid.match;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (match.writeSnapshot(out) != kv::SNAPSHOT_OK) {
            state.SkipWithError("snapshot not written");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // The last snapshot written is unpacked again just to learn its size before compression.
    kv::SnapshotContainer::Unpacked unpacked;
    kv::SnapshotContainer::unpack(out.data(), out.size(), unpacked);
    state.counters["raw bytes"] = static_cast<double>(unpacked.bytes.size());
    state.counters["stored bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMicrosecond);

void BM_SnapshotRead(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    MidBattle mid;
    std::vector<uint8_t> snapshot;
    mid.match.writeSnapshot(snapshot);
    // Declared before the copy for the same reason as in MidBattle: the layer has to outlive the
    // match that uses it.
    kv::UnitLayer copyUnits;
    kv::Match copy;
    copy.setUnitSystem(&copyUnits);
    // All passes read into one match, so from the second on the time includes replacing the state
    // left by the pass before.
    for (auto _ : state) {
        if (copy.readSnapshot(snapshot.data(), snapshot.size()) != kv::SNAPSHOT_OK) {
            state.SkipWithError("snapshot not read");
            break;
        }
    }
    state.counters["stored bytes"] = static_cast<double>(snapshot.size());
    copy.stop();
}
BENCHMARK(BM_SnapshotRead)->Unit(benchmark::kMicrosecond);

} // namespace
