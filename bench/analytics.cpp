// Analytics on the main thread: one custom event with six attributes into
// the buffered JSON-lines files (flushed once per simulated frame of 16
// events, as the frame loop does), each range label, and the dictionary of
// eight pairs.
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsJsonLinesSink.h"
#include "platform/analytics/AnalyticsQuery.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using kv::Analytics;

// Sends events through a real file sink in a temporary folder, with a recording query supplying a
// fixed connection and time in place of the device's. The attribute list is built inside the timed
// loop, so its cost is part of the result.
void BM_AnalyticsCustomEventSixAttributes(benchmark::State& state)
{
    // The process id in the name keeps two benchmark processes running at once out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kv_bench_analytics_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    kv::RecordingAnalyticsQuery query;
    query.connection = 5;
    query.now = 1000;
    kv::AnalyticsSettings settings;
    settings.locale = "en_US.UTF-8";
    Analytics::configure(settings);
    {
        // The inner block ends the sink's life before the folder is removed below. Query and sink
        // are locals handed over by address, so both are detached before they go.
        kv::AnalyticsJsonLinesSink sink;
        sink.openFolder(folder.string());
        Analytics::setQuery(&query);
        Analytics::setSink(&sink);
        int64_t events = 0;
        for (auto _ : state) {
            // Names and values alternate, six pairs in all, and "attr_end" closes the list.
            Analytics::sendCustomEventAndLog(
                "Match found", Analytics::makeAttributeList({"Waited time", "10-15", "Time since login", "120-130",
                                                             "Deck Trophies", "300-399", "Total Trophies", "300-399",
                                                             "Player Level", "7", "GameMode", "1v1", "attr_end"}));
            // The count is raised before the test, so flushes come at events 16, 32 and so on, and
            // the reported time per event carries about a sixteenth of a flush.
            if (++events % 16 == 0) {
                Analytics::flush();
            }
        }
        // Writes out the events since the last multiple of 16 while the sink is still attached:
        // after 100 events, the last four.
        Analytics::flush();
        Analytics::setSink(nullptr);
        Analytics::setQuery(nullptr);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AnalyticsCustomEventSixAttributes);

void BM_AnalyticsBucket(benchmark::State& state)
{
    using Bucket = std::string (*)(int32_t);
    // The benchmark's argument indexes this table, so its length and the DenseRange(0, 7) below
    // must change together.
    static const Bucket kBuckets[] = {
        &Analytics::bucketHundreds,     &Analytics::bucketDuration,  &Analytics::bucketDurationMinutes,
        &Analytics::bucketMilliseconds, &Analytics::bucketThousands, &Analytics::bucketThirties,
        &Analytics::bucketTens,         &Analytics::dataSizeBucket};
    const Bucket bucket = kBuckets[state.range(0)];
    int32_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bucket(value));
        // 7919 shares no factor with 100000, so the values run through all of 0 to 99999 before
        // repeating: 0, 7919, up to 95028, then 2947. This keeps a label function from being timed
        // on one range alone.
        value = (value + 7919) % 100000;
    }
}
BENCHMARK(BM_AnalyticsBucket)->DenseRange(0, 7)->ArgName("function");

void BM_AnalyticsDictionaryOfEightPairs(benchmark::State& state)
{
    // Built once before the loop, so the timing covers the conversion to a dictionary and not the
    // making of the list.
    const Analytics::AttributeList list = Analytics::makeAttributeList(
        {"Score", "3-1", "Player Level", "7", "Match End Time", "180-190", "Sudden death", "Yes", "Full Syncs Server",
         "0", "Full Syncs Client", "0", "Lag Icons", "1", "Result", "Won"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(Analytics::makeAttributeDictionary(list));
    }
}
BENCHMARK(BM_AnalyticsDictionaryOfEightPairs);

} // namespace
