// The web side on the loopback server: a frame's pump while transfers run,
// request throughput, a large content pack swapped in, and a reply read.
#include "foundation/resources/ResourcePack.h"
#include "online/web/DataDownloader.h"
#include "online/web/OnlineController.h"
#include "online/web/WebProfile.h"
#include "server/LoopbackHttpServer.h"
#include "support/WebPump.h"
#include "support/WebTestSupport.h"
#include "tools/lib/ResourcePackWriter.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using localweb::LoopbackHttpServer;

// Four transfers held open by the server and 100 waiting: what one frame's
// pump costs when nothing is ready.
void BM_PumpFourInFlightHundredQueued(benchmark::State& state) {
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply never;
    // A reply in this mode keeps its request open, so no transfer finishes and frees a place for a
    // waiting one.
    never.mode = LoopbackHttpServer::Mode::Never;
    server.script("/hold", never);
    f::NetworkEngine engine;
    engine.init();
    kvtest::RecordingWebListener listener;
    const std::string url = server.url("/hold");
    // 104 requests are the 4 that run plus the 100 that wait. The loop index goes along with each,
    // so they can be told apart.
    for (int i = 0; i < 104; ++i) {
        engine.request(&listener, url.c_str(), 0, i, 0);
    }
    engine.update();
    // Let the four connect and send so the pump measures the idle wait.
    kvtest::pumpWebUntil(engine, [&] { return server.requestCount() >= 4; });
    for (auto _ : state) {
        engine.update();
        engine.dispatchResults();
    }
    // Read before the shutdown, while the transfers are still held. 4 and 100 here confirm that
    // the loop measured the intended load.
    state.counters["in_flight"] = engine.runningCount();
    state.counters["queued"] = engine.queuedCount();
    // The listener is declared after the engine and so is destroyed before it. Shutting down here
    // ends the engine's work while the listener still exists.
    engine.shutdown();
}
BENCHMARK(BM_PumpFourInFlightHundredQueued)->Unit(benchmark::kMicrosecond);

void BM_ThousandSmallGets(benchmark::State& state) {
    LoopbackHttpServer server;
    server.script("/small", 200, "{\"Status\":0}");
    f::NetworkEngine engine;
    engine.init();
    const std::string url = server.url("/small");
    for (auto _ : state) {
        // A new listener starts with no outcomes, so a count of 1000 means that this pass is
        // complete and not that older results were counted again.
        kvtest::RecordingWebListener listener;
        for (int i = 0; i < 1000; ++i) {
            engine.request(&listener, url.c_str(), 0, i, 0);
        }
        kvtest::pumpWebUntil(engine, [&] { return listener.outcomes.size() == 1000; }, 60000);
        // The pump also returns when its limit of 60000 runs out, so the count is checked again to
        // tell a finished pass from a stalled one.
        if (listener.outcomes.size() != 1000) {
            state.SkipWithError("not every request finished");
            break;
        }
    }
    // The library divides this total by the elapsed time: 3 passes make 3000 requests, and 3000
    // requests in 2 seconds would show as 1500 per second.
    state.counters["requests_per_s"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    engine.shutdown();
}
// Much of a pass is spent waiting for the socket, which CPU time would miss, so wall time is used.
// The number of passes is fixed at three.
BENCHMARK(BM_ThousandSmallGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SixteenMegabytePackSwappedIn(benchmark::State& state) {
    kvtest::ScratchDocuments docs;
    LoopbackHttpServer server;
    std::vector<uint8_t> blob(16u << 20);
    // The fixed seed gives the same 16,777,216 bytes on each run, and random bytes leave
    // compression nothing to gain.
    std::mt19937 random(7);
    for (auto& b : blob) {
        b = static_cast<uint8_t>(random());
    }
    f::ResourcePackWriter writer;
    writer.add("/logic/settings.json", "{}", 2, 0);
    writer.add("/bulk", blob.data(), static_cast<uint32_t>(blob.size()), 0);
    const std::vector<uint8_t> pack = writer.build();
    LoopbackHttpServer::Reply reply;
    reply.body.assign(pack.begin(), pack.end());
    server.script("/content/live.bin", reply);
    const std::string bundle = docs.documents() + "/../bundle";
    std::filesystem::create_directories(bundle);
    f::File::setBundleDirectory(bundle.c_str());
    // This is a reference to a shared setting, so it is cleared at the end; otherwise it would
    // keep the address of a server that is gone.
    kv::contentBaseUrl() = server.url("");
    f::NetworkEngine engine;
    engine.init();
    // The downloader calls back to have content reloaded. Empty overrides keep that work out of
    // the time, which leaves the transfer and the swap.
    struct NoReload : kv::ContentReloader {
        void reloadSettings() override {}
        void loadAssetTable() override {}
        void reloadLanguage() override {}
    } noReload;
    kv::DataDownloader downloader;
    downloader.setEngine(&engine);
    downloader.setReloader(&noReload);
    for (auto _ : state) {
        // The served pack is the same in each pass, so the download is forced; a plain check could
        // find nothing new to fetch.
        downloader.forceNextDownload();
        downloader.checkForUpdate();
        kvtest::pumpWebUntil(engine, [&] { return downloader.getState() != kv::DataDownloader::StateDownloading; },
                             30000);
        // StateCheckRequested is the one state accepted as success. Any other, including a
        // download still running when the limit of 30000 is reached, ends the run with the
        // downloader's error text.
        if (downloader.getState() != kv::DataDownloader::StateCheckRequested) {
            state.SkipWithError(downloader.lastError().c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(pack.size()) * state.iterations());
    // The swapped-in pack stays open in its slot after the loop, so it is closed before the bundle
    // directory is reset.
    f::ResourcePack::close(kv::DataDownloader::kPackSlot);
    f::File::setBundleDirectory(nullptr);
    kv::contentBaseUrl().clear();
    engine.shutdown();
}
BENCHMARK(BM_SixteenMegabytePackSwappedIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UserReplyWithSixChestsAndTwentyRewards(benchmark::State& state) {
    std::string body = "{\"Status\":0,\"Code\":0,\"Time\":1700000000,\"Rewards\":[";
    for (int i = 0; i < 20; ++i) {
        // The std::string in the middle makes the plus signs join text; two bare literals could
        // not be added. The comma is left out for the first item. Ids cycle through 0, 1 and 2,
        // and amounts run from 10 to 29.
        body += (i ? "," : "") + std::string("{\"Type\":0,\"Id\":") + std::to_string(i % 3) + ",\"Amount\":" +
                std::to_string(10 + i) + "}";
    }
    body += "],\"user\":{\"Data\":{\"CH\":[";
    for (int i = 0; i < 6; ++i) {
        body += (i ? "," : "") + std::string("{\"LV\":3,\"CO\":1,\"T\":2,\"SE\":3600,\"TI\":1699999000,\"S\":") +
                std::to_string(i) + "}";
    }
    body += "],\"R\":{\"LV\":12,\"TR\":3400,\"BT\":3500,\"EX\":77,\"GO\":100,\"GE\":5}}}}";
    kv::Online::Controller controller;
    controller.createApis();
    // The result is filled in by hand and given straight to the controller, so the time holds the
    // reading of the reply and no network work.
    f::NetworkResult result;
    result.info.tag = kv::Online::Api::TypeCheat;
    result.info.subTag = 0;
    result.data.assign(body.begin(), body.end());
    result.size = static_cast<int32_t>(body.size());
    for (auto _ : state) {
        controller.onDataReceived(result);
        // Slot 5 is the last of the six chests in the body, so reading it touches the end of the
        // parsed list.
        benchmark::DoNotOptimize(kv::webProfile().chests[5].endTime);
    }
    controller.shutdown();
}
BENCHMARK(BM_UserReplyWithSixChestsAndTwentyRewards)->Unit(benchmark::kMicrosecond);

} // namespace
