// The local server on loopback: logins per second with the 99th-percentile
// login latency, battles hosted per core (the server's simulation with
// its checksum every 15 ticks), to set beside the one-core series of
// kv_headless --battles, and the game server's heap after ten battles
// against the built-in AI (goal: no growth beyond 5 %).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <vector>

#include "BattleBenchSupport.h"
#include "support/SoakDriver.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "server/LocalServer.h"
#include "server/LoginScript.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "server/PeerBattleHost.h"
#include "server/GamePeer.h"

namespace {

// A connection per login, as a client starting up: connect, login, login-ok.
void BM_LocalServerLogins(benchmark::State& state)
{
    TransportSettings settings;
    GamePeer peer{settings};
    peer.setRecordFrames(false);
    peer.setKeptCloseRecords(0);
    LoginScript logins{peer};
    logins.setKeepLogins(false);
    if (!peer.start("127.0.0.1", 0)) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    std::vector<uint8_t> payload;
    for (auto _ : state) {
        const auto start = soak_test::SoakClock::now();
        soak_test::SoakClient client{settings};
        LoginMessage login;
        if (!client.connect(peer.getPort()) || !client.send(login) ||
            !client.readFrameOfType(soak_test::kSoakLoginOk, &payload, std::chrono::seconds(5))) {
            state.SkipWithError("login failed");
            break;
        }
        latencies.push_back(std::chrono::duration<double, std::micro>(soak_test::SoakClock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations());
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["p50_us"] = latencies[latencies.size() / 2];
    }
    peer.stop();
}
BENCHMARK(BM_LocalServerLogins)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// One battle of the given ticks (600: ten seconds of play; 12000: about a
// whole battle of the headless series), the built-in AI on both sides,
// hosted on this thread: items per second are battles per core, ticks_per_s
// the figure to set beside kv_headless --battles N --jobs 1.
void BM_LocalServerBattlesPerCore(benchmark::State& state)
{
    if (!battlebench::loadBattleData()) {
        state.SkipWithError("battle data not found");
        return;
    }
    const auto ticks = static_cast<int32_t>(state.range(0));
    int32_t seed = 7;
    int64_t heartbeats = 0;
    for (auto _ : state) {
        const bool ok = PeerBattleHost::runBattle(seed++, ticks, true, [&](int32_t, int32_t checksum) {
            benchmark::DoNotOptimize(checksum);
            ++heartbeats;
            return true;
        });
        if (!ok) {
            state.SkipWithError("battle state refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["heartbeats"] = static_cast<double>(heartbeats);
    state.counters["ticks_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ticks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LocalServerBattlesPerCore)->Arg(600)->Arg(12000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One client's battle of 600 ticks against the built-in AI on the game
// server (matchmake, home stopped, heartbeats to the result, home again).
bool playBenchBattle(soak_test::SoakClient& client)
{
    const std::chrono::seconds wait(30);
    std::vector<uint8_t> payload;
    EndClientTurnMessage turn;
    turn.setTick(1);
    WireCommandList commands;
    auto matchmake = std::make_unique<LogicEncodedCommand>();
    matchmake->setType(525);
    commands.add(std::move(matchmake));
    turn.setCommands(std::move(commands));
    HomeLogicStoppedMessage stopped;
    return client.send(turn) && client.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, wait) &&
           client.send(stopped) && client.readFrameOfType(20225, &payload, wait) && client.sendEmpty(14101) &&
           client.readFrameOfType(24101, &payload, wait);
}

void BM_LocalServerHeapAfterTenBattles(benchmark::State& state)
{
    if (!battlebench::loadBattleData() || !LogicStaticData::load()) {
        state.SkipWithError("battle data not found");
        return;
    }
    const std::string folder = std::filesystem::temp_directory_path() / "kv_bench_local_server";
    std::filesystem::remove_all(folder);
    LocalServer::Options options;
    options.dataFolder = folder;
    options.accelerated = true;
    options.opponentWaitMilliseconds = 0;
    options.battleTicks = 600;
    TransportSettings settings;
    LocalServer server(options, settings);
    std::string error;
    if (!server.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    soak_test::SoakClient client{settings};
    LoginMessage login;
    std::vector<uint8_t> payload;
    if (!client.connect(server.getPort()) || !client.send(login) ||
        !client.readFrameOfType(soak_test::kSoakLoginOk, &payload, std::chrono::seconds(10)) ||
        !playBenchBattle(client)) {
        state.SkipWithError("the first battle failed");
        return;
    }
    double growth = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        for (int battle = 0; battle < 10; ++battle) {
            if (!playBenchBattle(client)) {
                state.SkipWithError("a battle failed");
                return;
            }
        }
        const size_t after = mallinfo2().uordblks;
        growth = std::max(growth, 100.0 * (static_cast<double>(after) - static_cast<double>(before)) /
                                      static_cast<double>(before));
    }
    state.counters["heap_growth_pct"] = growth;
    server.stop();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LocalServerHeapAfterTenBattles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
