// The built-in opponents: what one decision of the default AI costs in the
// middle of a battle (the ticks between decisions only count), and whole
// battles of the default AI against itself per second, the rate of the
// seeded determinism run.
#include "BattleBenchSupport.h"
#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerDefault.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/battleconfig/BattleConfig.h"

#include <benchmark/benchmark.h>


namespace {

// Sets up a two-sided match by hand, lets two AIs play it up to tick 5000, then times decide() on
// that position. The match is not updated inside the timed loop, so the cost belongs to one stage
// of one battle.
void BM_DefaultAiDecision(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    // The benchmark library may call this function several times while it settles on an iteration
    // count. The static keeps one catalogue for those calls, and it outlives the match that points
    // to it.
    static kv::CatalogueResources resources;
    kv::UnitLayer units;
    kv::Match match;
    match.setUnitSystem(&units);
    match.setResources(&resources);
    match.mode = 2;
    match.start(false, true);
    match.setOptions(2, 1, 2, -1, 0, -1);
    const kv::Match::PlayerLevelRecord levels[2] = {{1, nullptr}, {1, nullptr}};
    match.setPlayerLevels(levels, 2);
    // Sixteen entries for two players, so eight cards a side with none shared.
    const int32_t decks[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    match.setDecks(decks, 2);
    for (kv::MatchPlayer& player : match.players) {
        player.rating = 1000;
    }
    // Seconds become ticks at 60 a second, the same step as the 1/60 s updates below: a countdown
    // of 3 would give 180.
    match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60);
    match.aiPlaysAll = true;
    for (int i = 0; i < 2; ++i) {
        // The seeds are fixed, 77 for side 0 and 78 for side 1, so they differ between the sides
        // but not between runs.
        kv::AiPlayer* ai = kv::createAiPlayer(match, i, 0, 0, 0, 77u + static_cast<uint32_t>(i), -1);
        ai->mode = 7;
        match.aiPlayers[i] = ai;
    }
    // Into the battle until units of both sides are about.
    while (match.tick < 5000) {
        // Events for the current tick go out before the update that follows. The loop ends through
        // match.tick, which has to advance in here; 5000 ticks are about 83 seconds of battle.
        match.events.deliver(match, match.tick);
        match.update(1.0f / 60.0f);
    }
    // A separate AI, not one of the two in match.aiPlayers that played the battle so far.
    kv::AiPlayerDefault adviser(match, 1, 5, -1);
    int64_t decisions = 0;
    for (auto _ : state) {
        kv::AiDecision decision;
        decision.live = false;
        adviser.decide(match, decision);
        benchmark::DoNotOptimize(decision.kind);
        ++decisions;
    }
    // Read after the loop, to show how crowded the field was for the measured decisions.
    state.counters["units"] = static_cast<double>(match.units->units().size());
    state.counters["decisions/s"] = benchmark::Counter(static_cast<double>(decisions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultAiDecision);

void BM_DefaultAiBattles(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    int64_t battles = 0;
    for (auto _ : state) {
        kv::HeadlessBattleOptions options;
        // Battles are seeded 1, 2, 3 in turn, and the count restarts at 0 with each call of the
        // function.
        options.seed = static_cast<uint32_t>(battles + 1);
        const kv::HeadlessBattle::Series series = kv::HeadlessBattle::runSeries(options, 1);
        benchmark::DoNotOptimize(series.digest);
        ++battles;
    }
    state.counters["battles/s"] = benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kIsRate);
}
// The fixed iteration count keeps the set of seeds the same from run to run; a count chosen by the
// library would change which battles are averaged.
BENCHMARK(BM_DefaultAiBattles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
