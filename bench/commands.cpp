// Command queue figures: executing 1000 queued home records in one walk
// (decode, execute on the level, hand over), and the wire list of 1000
// encoded records both ways, in records per second.

#include <benchmark/benchmark.h>

#include "support/logic/CommandTestSupport.h"

#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/server/LogicChangeAvatarScoreCommand.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kBenchRecords = 1000;

// Encodes a real score command and wraps the bytes in a record, so the benchmarks handle a genuine
// payload. Scores run from 1000 to 1999, which gives the records different contents. The caller
// receives a raw pointer and has to pass it on to a queue or a list.
LogicEncodedCommand* scoreRecord(int32_t i)
{
    LogicChangeAvatarScoreCommand command;
    command.setScore(1000 + i);
    ByteStream payload(16);
    command.encode(payload);
    LogicEncodedCommand* record = commandtest::makeRecord(204, i, i % 50);
    record->setPayload(payload.getByteArray(), payload.getLength());
    return record;
}

void BM_ExecuteQueuedHomeCommands(benchmark::State& state)
{
    commandtest::AvatarLevel home;
    commandtest::TestCommandLevel session;
    session.level = &home;
    session.tick = 100;
    for (auto _ : state) {
        // Building the records and filling the queue stay off the clock. The manager is new in
        // each round, but it's destroyed at the end of the loop body, after timing has resumed, so
        // its destructor is measured too.
        state.PauseTiming();
        LogicCommandManager manager(&session);
        for (int32_t i = 0; i < kBenchRecords; ++i) {
            manager.addCommand(scoreRecord(i), 0);
        }
        state.ResumeTiming();
        manager.executeCommands();
        benchmark::DoNotOptimize(home.avatar.getScore());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRecords);
}
BENCHMARK(BM_ExecuteQueuedHomeCommands);

void BM_EncodeCommandList(benchmark::State& state)
{
    LogicEncodedCommand::List list;
    for (int32_t i = 0; i < kBenchRecords; ++i) {
        list.add(scoreRecord(i));
    }
    for (auto _ : state) {
        // A new stream per round starts empty, so its creation and its growth beyond the initial
        // 64 are part of the figure.
        ByteStream out(64);
        LogicEncodedCommand::encodeList(out, list);
        benchmark::DoNotOptimize(out.getByteArray());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRecords);
    // Encoding leaves the records in the list, so they are released here, after the timed loop.
    LogicEncodedCommand::clearList(list);
}
BENCHMARK(BM_EncodeCommandList);

void BM_DecodeCommandList(benchmark::State& state)
{
    LogicEncodedCommand::List list;
    for (int32_t i = 0; i < kBenchRecords; ++i) {
        list.add(scoreRecord(i));
    }
    ByteStream out(64);
    LogicEncodedCommand::encodeList(out, list);
    const std::vector<uint8_t> bytes = commandtest::bytesOf(out);
    // Shared by all rounds, so whatever decodeList does with the records of the round before is
    // timed as well.
    LogicEncodedCommand::List decoded;
    for (auto _ : state) {
        // A new stream starts reading at the first byte again; a reused one would stand at the
        // end.
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        benchmark::DoNotOptimize(LogicEncodedCommand::decodeList(in, decoded));
    }
    state.SetItemsProcessed(state.iterations() * kBenchRecords);
    LogicEncodedCommand::clearList(list);
    LogicEncodedCommand::clearList(decoded);
}
BENCHMARK(BM_DecodeCommandList);

} // namespace
