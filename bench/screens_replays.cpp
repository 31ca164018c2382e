// The replays tab and the emoji panel on the dummy graphics platform over a
// scripted home. Goals: a frame of the list's 8 rows, each filled from its
// record as it is drawn, under 0.5 ms; the highlight pick over 200 TV
// records under 20 us; an emoji panel update with four bubbles showing
// under 10 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "online/services/ActivityLog.h"
#include "screens/battle/Emojis.h"
#include "screens/replays/ScreenReplays.h"

#include "ScreensBenchSupport.h"

namespace {

// Times three pieces of menu work: drawing eight replay rows, picking a highlight from 200
// records, and updating an emoji panel. The row benchmark runs on ReplaysBench, which loads the
// page, enters the screen and feeds records through ActivityLog, whose lists and clock are static
// state that its destructor clears again. The pick needs no screen and works on a plain vector,
// while the emoji benchmark builds its own home and layout. When set-up fails, a benchmark returns
// before its timed loop.
constexpr int32_t kRows = 8;
constexpr int32_t kNow = 1700000000;
// A clock that stands still, so the records' ages are measured against the same moment on every
// run.
int32_t fixedNow() { return kNow; }

// A TV list of count one-on-one records as the server sends it.
void feedTv(int32_t count)
{
    // Static, so the pointer handed over in each record stays valid after this function returns.
    static const std::string log =
        "{\"pcount\":2,\"tournament\":false,\"content\":0,\"player0\":{\"home_lo\":501,\"name\":\"Ada\","
        "\"alliance\":\"Keepers\",\"stars\":1},\"player1\":{\"home_lo\":601,\"name\":\"Rex\",\"alliance\":\"\","
        "\"stars\":2}}";
    th::ActivityLog::onReplayListDirect(2, count, 0);
    for (int32_t i = 0; i < count; ++i) {
        th::ActivityLog::ReplayHeaderRecord header;
        header.entryHigh = 0;
        header.entryLow = 100 + i;
        // Ages grow by ten minutes: record 0 is 600 seconds old and record 7 is 4800, so the list
        // arrives newest first.
        header.ageSeconds = 600 * (i + 1);
        th::ActivityLog::ReplayDataRecord data;
        data.replayHigh = 0;
        data.replayLow = 7000 + i;
        data.replayKey = 1;
        data.channel = 3;
        data.valueJ = i;
        data.valueF = 10 + i % 17;
        data.valueG = i % 5;
        data.battleLog = log.c_str();
        // The size counts the terminating zero as well.
        data.battleLogSize = static_cast<int32_t>(log.size()) + 1;
        th::ActivityLog::onReplayListData(1, &header, &data);
    }
}

// Set-up can stop early and leave ready false, so callers must test ready before they touch
// screen.
struct ReplaysBench {
    explicit ReplaysBench(benchmark::State& state) : base(state)
    {
        if (!base.ok) {
            return;
        }
        base.enter();
        base.services.tab = 5;
        th::ActivityLog::clearLists();
        th::ActivityLog::setClock(fixedNow);
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/screen/replays.txt", &root, true, &error);
        page = root.findChild("SCREEN5", true);
        // A layout that failed to load shows up here as a missing page.
        if (page == nullptr) {
            state.SkipWithError("the replays page did not load");
            return;
        }
        screen = std::make_unique<kv::ScreenReplays>();
        screen->loadIntoParent(page, 1.0f);
        screen->enter(false);
        feedTv(kRows);
        screen->switchTab(kv::ScreenReplays::Tv);
        // The full count is demanded so that a partly filled list skips the run instead of timing
        // fewer records.
        ready = th::ActivityLog::list(1).size() == static_cast<size_t>(kRows);
        if (!ready) {
            state.SkipWithError("the TV list did not fill");
        }
    }
    ~ReplaysBench()
    {
        // Null when the constructor returned early; the rest of the teardown still runs.
        if (screen != nullptr) {
            screen->exit(true);
            screen->unload();
        }
        // The screen goes before the nodes it was loaded into.
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        th::ActivityLog::clearLists();
        // The clock outlives this object, so fixedNow must not stay behind for later benchmarks.
        th::ActivityLog::setClock(nullptr);
    }

    screensbench::ScriptedHomeBench base;  // first made, last gone
    f::UINode root;
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenReplays> screen;
    bool ready = false;
};

void BM_ReplaysFrameOfEightRows(benchmark::State& state)
{
    ReplaysBench bench(state);
    if (!bench.ready) {
        return;
    }
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (auto _ : state) {
        // Rows count from 1 here. One iteration is the whole frame, so the reported time compares
        // directly with the goal.
        for (int32_t row = 1; row <= kRows; ++row) {
            bench.screen->drawItem(row, f::Vector3{667.0f, 100.0f * static_cast<float>(row), 0.0f},
                                   f::Size2{1200.0f, 250.0f}, colour, false, 1.0f);
        }
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ReplaysFrameOfEightRows);

void BM_ReplaysHighlightPick(benchmark::State& state)
{
    std::vector<th::ActivityLog::BattleReplay> records(200);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].timeStamp = kNow - 3000 * static_cast<int32_t>(i);
        // Scatters the values so they don't follow the time order: records 0, 1 and 2 get 0, 919
        // and 838.
        records[i].valueF = static_cast<int32_t>(i * 7919 % 1000);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::ScreenReplays::pickHighlight(records, kNow));
    }
    state.counters["records"] = static_cast<double>(records.size());
}
BENCHMARK(BM_ReplaysHighlightPick);

// Without a running battle the panel updates the two one-on-one slots; the
// four bubbles of a two-against-two battle are all filled all the same.
void BM_EmojiUpdateWithBubbles(benchmark::State& state)
{
    screensbench::ScriptedHomeBench base(state);
    if (!base.ok) {
        return;
    }
    base.enter();
    f::UINode root;
    std::string error;
    if (!f::UILayoutLoader::loadFile("/ui/game/emojis.txt", &root, true, &error)) {
        state.SkipWithError("the emoji layout did not load");
        return;
    }
    {
        // The inner scope destroys the panel before the root's children are removed.
        kv::Emojis panel;
        panel.load(&root, kv::Emojis::Results);
        panel.enter();
        for (auto _ : state) {
            state.PauseTiming();
            // Shown again before each update, outside the measured time, so every pass starts with
            // all slots freshly filled.
            for (int32_t player = 0; player < kv::Emojis::Slots; ++player) {
                panel.showReceivedEmoji(player, player);
            }
            state.ResumeTiming();
            panel.update(kv::Emojis::Results, 1.0f / 60.0f);
        }
        panel.exit();
    }
    root.removeAllChildren(true, true);
    f::UINode::processDeferred();
}
BENCHMARK(BM_EmojiUpdateWithBubbles);

}  // namespace
