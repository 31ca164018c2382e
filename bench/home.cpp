// The client home over the sample rule set: one logic tick, a day's
// fast-forward, and both saved forms of a played-in home (byte stream and
// JSON, each way).
#include "RulesBenchSupport.h"
#include "support/ScriptedHome.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/StringBuilder.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "codec/ByteStream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The sample rules, a new avatar and a played-in home linked to it.
struct BenchHome {
    // Declared before home so that it is destroyed after it: the home is only handed a raw pointer
    // to this avatar.
    std::unique_ptr<LogicClientAvatar> avatar;
    std::unique_ptr<LogicGameHome> home;
};

// Loads the rules first, then creates the avatar and links it before the script plays the home in.
// On false the caller must return without entering its timing loop; a refused script has already
// marked the run as skipped.
bool makeHome(benchmark::State& state, BenchHome& out)
{
    if (!rulesbench::loadSampleRules(state)) {
        return false;
    }
    out.avatar.reset(LogicClientAvatar::createNewAvatar());
    out.home = std::make_unique<LogicGameHome>();
    out.home->setAvatar(out.avatar.get());
    if (!hometest::scriptHome(*out.home, *out.avatar)) {
        state.SkipWithError("the scripted home was refused");
        return false;
    }
    return true;
}

void BM_HomeTick(benchmark::State& state)
{
    BenchHome bench;
    if (!makeHome(state, bench)) {
        return;
    }
    for (auto _ : state) {
        // The same home is ticked throughout, so its state moves on with each iteration: after
        // 1,000 iterations it is 1,000 ticks further on than the scripted start.
        bench.home->tick();
    }
    // Reading the checksum after the loop gives the ticks a result that is used, at no cost to the
    // timed part.
    benchmark::DoNotOptimize(bench.home->getChecksum());
    state.SetItemsProcessed(state.iterations());
    // bench lives until the function returns, so without this reset the home would be destroyed
    // after the rules had been unloaded. Keep the two calls in this order.
    bench.home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_HomeTick);

void BM_HomeFastForwardDay(benchmark::State& state)
{
    BenchHome bench;
    if (!makeHome(state, bench)) {
        return;
    }
    for (auto _ : state) {
        // 86400 is 24 * 60 * 60 seconds. The days add up on one home, so the tenth iteration
        // starts nine days after the scripted state.
        bench.home->fastForward(86400, -1);
    }
    benchmark::DoNotOptimize(bench.home->getChecksum());
    bench.home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_HomeFastForwardDay);

void BM_HomeEncode(benchmark::State& state)
{
    BenchHome bench;
    if (!makeHome(state, bench)) {
        return;
    }
    ByteStream stream(2048);
    for (auto _ : state) {
        // Rewinding lets one stream serve all iterations and leaves getOffset() as the size of a
        // single encoding, which the byte count after the loop relies on.
        stream.resetOffset();
        bench.home->encode(stream);
        benchmark::DoNotOptimize(stream.getByteArray());
    }
    state.SetBytesProcessed(state.iterations() * stream.getOffset());
    bench.home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_HomeEncode);

void BM_HomeDecode(benchmark::State& state)
{
    BenchHome bench;
    if (!makeHome(state, bench)) {
        return;
    }
    ByteStream encoded(2048);
    bench.home->encode(encoded);
    // Copies just the bytes written, up to the offset, and not the whole buffer behind them.
    const std::vector<uint8_t> bytes(encoded.getByteArray(), encoded.getByteArray() + encoded.getOffset());
    for (auto _ : state) {
        // Each iteration decodes into a new home, so its construction and destruction are part of
        // the measured time.
        LogicGameHome home;
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        benchmark::DoNotOptimize(home.decode(stream));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    bench.home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_HomeDecode);

void BM_HomeSaveJSON(benchmark::State& state)
{
    BenchHome bench;
    if (!makeHome(state, bench)) {
        return;
    }
    for (auto _ : state) {
        LogicJSONObject object;
        bench.home->saveToJSON(&object);
        StringBuilder text;
        // The timing covers both halves of a save, building the JSON tree and writing it as text,
        // and also the release of both.
        object.writeToString(text);
        benchmark::DoNotOptimize(text.getByteLength());
    }
    bench.home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_HomeSaveJSON);

void BM_HomeLoadJSON(benchmark::State& state)
{
    BenchHome bench;
    if (!makeHome(state, bench)) {
        return;
    }
    LogicJSONObject saved;
    bench.home->saveToJSON(&saved);
    StringBuilder builder;
    saved.writeToString(builder);
    // The String takes its length in bytes and in code points, which differ as soon as the text
    // holds a non-ASCII character.
    const String text(builder.getBytes(), builder.getByteLength(),
                      String::countCodePoints(builder.getBytes(), builder.getByteLength()));
    for (auto _ : state) {
        // Parsing is inside the loop, so the figure is for a load from text and not from a ready
        // tree.
        std::unique_ptr<LogicJSONObject> object(LogicJSONParser::parseObject(text));
        LogicGameHome home;
        home.loadFromJSON(object.get());
        benchmark::DoNotOptimize(home.getTick());
    }
    bench.home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_HomeLoadJSON);

} // namespace
