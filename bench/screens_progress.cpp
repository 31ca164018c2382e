// The progression screens on the dummy graphics platform: reading a long
// trophy road, drawing it at three scrolls (draw calls counted), building an
// achievement list and adding an inbox message to a full list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ScreensBenchSupport.h"
#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/util/VisualRandom.h"
#include "menus/progress/AchievementList.h"
#include "menus/progress/StateMenuInbox.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/progress/ProgressPath.h"
#include "tools/lib/ProgressRoadWriter.h"

namespace {

int32_t lookup(uint32_t hash) { return hash == f::murmurHash2("tile") ? 10 : -1; }

// A road of n main nodes two units apart: tiles with a pedestal every fifth.
std::vector<uint8_t> longRoad(int32_t n)
{
    std::vector<kv::ProgressRoadWriter::Record> records;
    for (int32_t i = 0; i < n; ++i) {
        kv::ProgressRoadWriter::Record r;
        r.kind = i % 5 == 4 ? 3 : 0;
        r.model = "tile";
        r.position[2] = -2.0f * static_cast<float>(i);
        records.push_back(r);
    }
    return kv::ProgressRoadWriter::write(records, {});
}

// Reads the road file into path as the game does; false (the benchmark
// skipped) when it is refused.
bool readRoad(benchmark::State& state, const std::vector<uint8_t>& bytes, kv::ProgressPath& path)
{
    std::vector<kv::RoadRecord> records;
    std::string error;
    path.setModelLookup(lookup);
    path.setAcquireTextures(false);
    if (!kv::parseRoadFile(bytes.data(), bytes.size(), records, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    path.build(records);
    return true;
}

// Reading and building a 200-node road (goal: under 1 ms).
void BM_LoadRoad200(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = longRoad(200);
    kv::VisualRandom::fill(7);
    for (auto _ : state) {
        kv::ProgressPath path;
        if (!readRoad(state, bytes, path)) return;
        benchmark::DoNotOptimize(path.nodeCount());
    }
}
BENCHMARK(BM_LoadRoad200);

// One road draw at the start, the middle and the end of the road (goal:
// under 0.2 ms each); the draw calls of the last one are reported.
void BM_DrawRoad(benchmark::State& state)
{
    screensbench::UiBenchData ui;
    const std::vector<uint8_t> bytes = longRoad(200);
    kv::VisualRandom::fill(7);
    kv::ProgressPath path;
    if (!readRoad(state, bytes, path)) return;
    const float scroll = static_cast<float>(state.range(0));
    int32_t first = 0;
    int32_t last = 0;
    for (auto _ : state) {
        path.draw(scroll, 1.0f / 60.0f, first, last);
        benchmark::DoNotOptimize(last);
    }
    state.counters["draw_calls"] = path.drawCalls();
}
BENCHMARK(BM_DrawRoad)->Arg(0)->Arg(200)->Arg(390);

// Rows of 50 achievement definitions of three tiers (goal: under 50 µs).
void BM_AchievementList50(benchmark::State& state)
{
    std::vector<LogicAchievementData> definitions(50);
    for (size_t i = 0; i < definitions.size(); ++i) {
        definitions[i].m_id = static_cast<int32_t>(i);
        definitions[i].m_name = "TID_ACH_CHESTS";
        definitions[i].m_description = "TID_ACH_CHESTS_DESC";
        for (int32_t v : {10, 50, 100}) {
            LogicAchievementTierData tier;
            tier.m_value = v;
            definitions[i].m_tiers.push_back(tier);
        }
    }
    kv::AchievementList list;
    for (auto _ : state) {
        list.clear();
        list.reserve(definitions.size());
        int32_t i = 0;
        for (const LogicAchievementData& d : definitions) {
            list.push_back(kv::achievements::makeEntry(d, i, -1, 7 * i, i % 4));
            ++i;
        }
        benchmark::DoNotOptimize(kv::achievements::countClaimable(list));
    }
}
BENCHMARK(BM_AchievementList50);

// One message added to an inbox already holding its hundred rows (the
// oldest goes; goal: under 50 µs).
void BM_InboxAddOverHundred(benchmark::State& state)
{
    screensbench::UiBenchData ui;
    kv::RecordingScreenServices services;
    kv::setScreenServices(&services);
    {
        kv::StateMenuInbox inbox;
        inbox.load();
        kv::InboxMessage message;
        message.kind = 1;
        message.senderName = "Sender";
        message.text = "A message of a few words.";
        int64_t id = 0;
        for (; id < 100; ++id) {
            message.messageId = id;
            message.time = static_cast<int32_t>(1000 + id);
            inbox.onInboxMessage(&message, 1);
        }
        for (auto _ : state) {
            message.messageId = ++id;
            message.time = static_cast<int32_t>(1000 + id);
            inbox.onInboxMessage(&message, 1);
        }
        benchmark::DoNotOptimize(inbox.rows().size());
        inbox.unload();
    }
    kv::barRequests() = kv::BarRequests();
    kv::setScreenServices(nullptr);
}
BENCHMARK(BM_InboxAddOverHundred);

}  // namespace
