// The local server on loopback: logins per second with the 99th-percentile
// login latency, and battles hosted per core (the server's simulation with
// its checksum every 15 ticks), to set beside the one-core series of
// kv_headless --battles.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BattleBenchSupport.h"
#include "support/SoakDriver.h"
#include "protocol/localserver/LoginScript.h"
#include "protocol/localserver/PeerBattleHost.h"
#include "protocol/localserver/TestPeer.h"

namespace {

// A connection per login, as a client starting up: connect, login, login-ok.
void BM_LocalServerLogins(benchmark::State& state)
{
    TransportSettings settings;
    TestPeer peer{settings};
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

} // namespace
