// The battle world runner against the plain match step: one frame of
// updateBattle (1/60 s, one step, the per-frame effects) with the silent
// sinks, next to the same battle stepped bare (goal: at most 10 % more).
// And the visual proxy tree's insert, move and query at 256 and 4096 boxes.
#include "BattleBenchSupport.h"
#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/Match.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/VisualProxyTree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Measures what the world runner adds to a plain match step, and how the visual proxy tree copes
// with inserts, moves and queries. Both battle benchmarks set up their match through the same
// helper with the same seed, play the countdown untimed, then time this many frames, so their
// results can be set side by side. Setting up and stopping a battle happen with the clock paused.
// The tree benchmarks take their boxes from a seeded generator, with a different seed for each
// operation.
constexpr int kWorldBenchFrames = 3000;
// The countdown steps an idle world: timed from its end.
constexpr int kWorldBenchCountdown = 600;

// The built-in opponent against itself, as the headless reference plays it.
bool worldBenchPrepare(kv::Match& match, uint32_t seed)
{
    match.setOptions(2, seed, match.mode, -1, 0, -1);
    const kv::Match::PlayerLevelRecord records[2] = {{1, nullptr}, {1, nullptr}};
    match.setPlayerLevels(records, 2);
    // Sixteen entries for two players, eight each: 0 to 7 for the first and 8 to 15 for the
    // second.
    const int32_t decks[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    match.setDecks(decks, 2);
    // The countdown is configured in seconds and passed on in steps, at 60 a second. A refused
    // level returns before the AI players are replaced.
    if (match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60) != kv::Match::PREPARE_OK) {
        return false;
    }
    match.aiPlaysAll = true;
    for (int i = 0; i < 2; ++i) {
        // Gives each side its own repeatable seed: with seed 3, player 0 gets 94 and player 1 gets
        // 95. Unsigned arithmetic lets a large seed wrap without harm.
        const uint32_t aiSeed = seed * 31u + static_cast<uint32_t>(i) + 1u;
        // The slot is a raw pointer, so the player already there is freed before a new one takes
        // its place; deleting null does nothing.
        delete match.aiPlayers[i];
        kv::AiPlayer* ai = kv::createAiPlayer(match, i, 0, 0, 0, aiSeed, -1);
        // Seeds the generator again after construction, so play starts from the beginning of
        // aiSeed's sequence whatever was drawn while the player was being made.
        ai->random.setSeed(aiSeed);
        ai->mode = 7;
        match.aiPlayers[i] = ai;
    }
    return true;
}

void BM_WorldUpdateFrame(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The mode has to be chosen before the world starts, because the preparation below reads
        // it back from the match.
        kv::setNextBattleMode(2);
        kv::startBattleWorld(-1, 0, kv::MatchSettings());
        const bool ok = worldBenchPrepare(*kv::getBattleMatch(), 3);
        if (!ok) {
            state.SkipWithError("level refused");
            break;
        }
        // 600 frames of 1/60 s, which is 10 seconds of battle time, pass before the clock runs.
        for (int frame = 0; frame < kWorldBenchCountdown; ++frame) {
            kv::updateBattle(1.0f / 60.0f);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kWorldBenchFrames; ++frame) {
            kv::updateBattle(1.0f / 60.0f);
        }
        state.PauseTiming();
        // Stopped with the clock paused, so teardown is not measured and the next round starts a
        // new world.
        kv::stopBattle();
        state.ResumeTiming();
    }
    // One item is one frame, so the items per second read as frames per second.
    state.SetItemsProcessed(state.iterations() * kWorldBenchFrames);
}
BENCHMARK(BM_WorldUpdateFrame)->Unit(benchmark::kMillisecond);

void BM_PlainMatchStep(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    // Both are declared outside the loop because each match is only given their addresses; they
    // outlive every match and are reused from round to round.
    kv::CatalogueResources resources;
    kv::UnitLayer units;
    for (auto _ : state) {
        state.PauseTiming();
        auto match = std::make_unique<kv::Match>();
        match->setUnitSystem(&units);
        match->setResources(&resources);
        match->mode = 2;
        // Arg 1: a headless world; 0: one that keeps its visual state, as a drawn world does.
        match->start(false, state.range(0) != 0);
        const bool ok = worldBenchPrepare(*match, 3);
        if (!ok) {
            state.SkipWithError("level refused");
            break;
        }
        // The events due at the current tick are delivered before the update that plays it. The
        // timed loop below keeps the same order, so the battle runs on without a break.
        for (int frame = 0; frame < kWorldBenchCountdown; ++frame) {
            match->events.deliver(*match, match->tick);
            match->update(1.0f / 60.0f);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kWorldBenchFrames; ++frame) {
            match->events.deliver(*match, match->tick);
            match->update(1.0f / 60.0f);
        }
        state.PauseTiming();
        match->stop();
        match.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWorldBenchFrames);
}
BENCHMARK(BM_PlainMatchStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct TreeBenchBox {
    float lo[3];
    float hi[3];
};

// A fixed seed gives the same boxes on every run. Low corners lie between -60 and 60 and each side
// is 0.5 to 4 long, so hi is above lo on every axis and stays below about 64.
std::vector<TreeBenchBox> treeBenchBoxes(int count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> at(-60.0f, 60.0f);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    std::vector<TreeBenchBox> boxes(static_cast<size_t>(count));
    for (TreeBenchBox& b : boxes) {
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = at(random);
            b.hi[k] = b.lo[k] + size(random);
        }
    }
    return boxes;
}

void BM_ProxyTreeInsert(benchmark::State& state)
{
    const auto boxes = treeBenchBoxes(static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        // The tree is built from empty and destroyed in every round, so its teardown is part of
        // the time.
        kv::VisualProxyTree tree;
        for (const TreeBenchBox& b : boxes) {
            benchmark::DoNotOptimize(tree.createProxy(b.lo, b.hi, nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProxyTreeInsert)->Arg(256)->Arg(4096);

void BM_ProxyTreeMove(benchmark::State& state)
{
    const auto boxes = treeBenchBoxes(static_cast<int>(state.range(0)), 2);
    kv::VisualProxyTree tree;
    std::vector<int32_t> proxies;
    for (const TreeBenchBox& b : boxes) {
        // Proxies are stored in the order of the boxes, so index i means the same box in both
        // vectors.
        proxies.push_back(tree.createProxy(b.lo, b.hi, nullptr));
    }
    float shift = 0.0f;
    for (auto _ : state) {
        // Every box walks out of its stored box: a reinsertion each.
        shift += 5.0f;
        // The new position is the original box plus the whole shift: 5 in the first round, 10 in
        // the second. No box is more than about 4 wide, so each step carries it clear of where it
        // last stood.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const float lo[3] = {boxes[i].lo[0] + shift, boxes[i].lo[1], boxes[i].lo[2]};
            const float hi[3] = {boxes[i].hi[0] + shift, boxes[i].hi[1], boxes[i].hi[2]};
            tree.moveProxy(proxies[i], lo, hi);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProxyTreeMove)->Arg(256)->Arg(4096);

class TreeBenchCounter : public kv::VisualBoundsTree::TraverseListener {
public:
    bool onNode(kv::VisualBoundsTree&, int32_t) override
    {
        ++hits;
        return true;
    }
    // Adds up over all queries and is never reset, so it has to be divided by the iterations
    // before it is reported.
    int64_t hits = 0;
};

void BM_ProxyTreeQuery(benchmark::State& state)
{
    const auto boxes = treeBenchBoxes(static_cast<int>(state.range(0)), 3);
    kv::VisualProxyTree tree;
    for (const TreeBenchBox& b : boxes) {
        tree.createProxy(b.lo, b.hi, nullptr);
    }
    // A view-sized box over the middle of the field.
    const float lo[3] = {-20.0f, -12.0f, -60.0f};
    // The box is 40 by 24 and reaches from -60 to 60 in z, so it selects mainly by x and y.
    const float hi[3] = {20.0f, 12.0f, 60.0f};
    TreeBenchCounter counter;
    for (auto _ : state) {
        tree.traverse(lo, hi, counter);
    }
    // 10 queries that met 50 nodes each leave 500 in the counter and report 50.
    state.counters["hits/query"] = static_cast<double>(counter.hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProxyTreeQuery)->Arg(256)->Arg(4096);

}  // namespace
