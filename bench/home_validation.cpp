// A three-year home (the progress simulator's, seed 2027) loaded and saved in
// both forms, and the checks a load makes on its own: their share of a load
// is the cost of refusing what a home cannot hold (goal: under 10 %). Every
// benchmark reports its heap allocations per iteration.
#include "RulesBenchSupport.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/StringBuilder.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeCheck.h"
#include "logic/sim/LogicProgressSimulator.h"
#include "codec/ByteStream.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Counts calls to the replaced operator new from any thread. Relaxed order is enough, since the
// number orders no other memory access. It is initialised at compile time, so allocations made
// during static initialisation can already use it.
std::atomic<int64_t> g_homeBenchAllocations{0};

} // namespace

// Replaces the global operator for the whole program this is linked into, so other benchmarks
// there pay for the counter too. The default array and nothrow forms call this one and are counted
// as well; direct malloc calls are not.
void* operator new(std::size_t size)
{
    g_homeBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory, so a size of 0
    // asks for one byte.
    if (void* p = std::malloc(size > 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

// gcc pairs the replaced operator new with its own delete and warns about
// the free below; both sides here are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept
{
    std::free(p);
}

// The sized form that compilers may call instead. free does not need the size, but both forms have
// to match the malloc above.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// A live home together with its two saved forms, all taken from the same state, so loads and saves
// can be compared. The avatar again precedes the home that points to it.
struct ThreeYearHome {
    std::unique_ptr<LogicClientAvatar> avatar;
    std::unique_ptr<LogicGameHome> home;
    std::vector<uint8_t> bytes;
    std::unique_ptr<String> json;
};

// Built once per benchmark: three simulated years of a new player.
bool makeThreeYearHome(benchmark::State& state, ThreeYearHome& out)
{
    if (!rulesbench::loadSampleRules(state)) {
        return false;
    }
    out.avatar.reset(LogicClientAvatar::createNewAvatar());
    out.home = std::make_unique<LogicGameHome>();
    out.home->setAvatar(out.avatar.get());
    {
        // The inner scope ends the simulator before the home is saved.
        LogicProgressSimulator simulator(*out.home);
        // A fixed seed gives every benchmark the same home, without which their times could not be
        // set against each other.
        simulator.setRandomSeed(2027);
        simulator.setWinRate(52);
        simulator.setBattlesPerDay(12);
        simulator.setDonationsPerDay(3);
        simulator.setSleepHours(6);
        simulator.setInClan(true);
        simulator.resetToNewPlayer();
        simulator.run(LogicProgressSimulator::THREE_YEARS_SECONDS);
    }
    ByteStream encoded(4096);
    out.home->encode(encoded);
    out.bytes.assign(encoded.getByteArray(), encoded.getByteArray() + encoded.getOffset());
    LogicJSONObject saved;
    out.home->saveToJSON(&saved);
    StringBuilder builder;
    saved.writeToString(builder);
    out.json = std::make_unique<String>(builder.getBytes(), builder.getByteLength(),
                                        String::countCodePoints(builder.getBytes(), builder.getByteLength()));
    return true;
}

// Call it right after the loop: everything allocated since allocationsBefore is divided by the
// iterations, so 5,000 allocations over 100 iterations report 50. It also releases the home and
// then the rules, in that order, so neither may be used afterwards.
void finishHomeBench(benchmark::State& state, ThreeYearHome& bench, int64_t allocationsBefore)
{
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(g_homeBenchAllocations.load() - allocationsBefore) / static_cast<double>(state.iterations()));
    bench.home.reset();
    LogicStaticData::unload();
}

void BM_ThreeYearHomeDecode(benchmark::State& state)
{
    ThreeYearHome bench;
    if (!makeThreeYearHome(state, bench)) {
        return;
    }
    // Taken after the setup, so that the three simulated years and the two saves do not count as
    // allocations of the loop.
    const int64_t before = g_homeBenchAllocations.load();
    for (auto _ : state) {
        LogicGameHome home;
        ByteStream stream(bench.bytes.data(), static_cast<int32_t>(bench.bytes.size()));
        benchmark::DoNotOptimize(home.decode(stream));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bench.bytes.size()));
    finishHomeBench(state, bench, before);
}
BENCHMARK(BM_ThreeYearHomeDecode);

void BM_ThreeYearHomeEncode(benchmark::State& state)
{
    ThreeYearHome bench;
    if (!makeThreeYearHome(state, bench)) {
        return;
    }
    const int64_t before = g_homeBenchAllocations.load();
    for (auto _ : state) {
        // A new stream per iteration, unlike BM_HomeEncode, so whatever the stream allocates
        // counts towards each save.
        ByteStream stream(4096);
        benchmark::DoNotOptimize(bench.home->encode(stream));
    }
    finishHomeBench(state, bench, before);
}
BENCHMARK(BM_ThreeYearHomeEncode);

void BM_ThreeYearHomeLoadJSON(benchmark::State& state)
{
    ThreeYearHome bench;
    if (!makeThreeYearHome(state, bench)) {
        return;
    }
    // Parsed once outside the loop: this measures the load from a ready tree, where
    // BM_HomeLoadJSON includes the parsing. Every iteration reads the same tree, so a load must
    // leave it unchanged.
    std::unique_ptr<LogicJSONObject> object(LogicJSONParser::parseObject(*bench.json));
    const int64_t before = g_homeBenchAllocations.load();
    for (auto _ : state) {
        LogicGameHome home;
        benchmark::DoNotOptimize(home.loadFromJSON(object.get()));
    }
    finishHomeBench(state, bench, before);
}
BENCHMARK(BM_ThreeYearHomeLoadJSON);

void BM_ThreeYearHomeSaveJSON(benchmark::State& state)
{
    ThreeYearHome bench;
    if (!makeThreeYearHome(state, bench)) {
        return;
    }
    const int64_t before = g_homeBenchAllocations.load();
    for (auto _ : state) {
        LogicJSONObject object;
        // Stops at the tree; no text is written here, unlike in BM_HomeSaveJSON.
        bench.home->saveToJSON(&object);
        benchmark::DoNotOptimize(object.getObjectCount());
    }
    finishHomeBench(state, bench, before);
}
BENCHMARK(BM_ThreeYearHomeSaveJSON);

// The checks alone, as a load makes them: the JSON's shape and cards, then
// the cards of the home read.
void BM_ThreeYearHomeCheckJSON(benchmark::State& state)
{
    ThreeYearHome bench;
    if (!makeThreeYearHome(state, bench)) {
        return;
    }
    std::unique_ptr<LogicJSONObject> object(LogicJSONParser::parseObject(*bench.json));
    const int64_t before = g_homeBenchAllocations.load();
    for (auto _ : state) {
        LogicHomeRefusal refusal;
        benchmark::DoNotOptimize(LogicHomeCheck::checkJSON(object.get(), refusal));
        // Checks the simulated home itself instead of loading one from the tree, which would put
        // the cost of a load into the figure. To get the share of a load, divide by the time of
        // BM_ThreeYearHomeLoadJSON: 20 us against 400 us would be 5 %.
        benchmark::DoNotOptimize(LogicHomeCheck::checkCards(*bench.home, refusal));
    }
    finishHomeBench(state, bench, before);
}
BENCHMARK(BM_ThreeYearHomeCheckJSON);

// The second of the two checks by itself. Subtracting its time from BM_ThreeYearHomeCheckJSON
// leaves roughly the cost of checkJSON.
void BM_ThreeYearHomeCheckCards(benchmark::State& state)
{
    ThreeYearHome bench;
    if (!makeThreeYearHome(state, bench)) {
        return;
    }
    const int64_t before = g_homeBenchAllocations.load();
    for (auto _ : state) {
        LogicHomeRefusal refusal;
        benchmark::DoNotOptimize(LogicHomeCheck::checkCards(*bench.home, refusal));
    }
    finishHomeBench(state, bench, before);
}
BENCHMARK(BM_ThreeYearHomeCheckCards);

} // namespace
