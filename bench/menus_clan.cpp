// The leaderboard and clan menus on the dummy graphics platform: 200
// ranking entries from the direct callback to the filled list (goal under
// 1 ms), and a frame of the leaderboard showing them over the hub, whose
// update runs beneath (under 0.3 ms).
// The region list, the 50-member list and the search sort belong to the
// clan search and information menus, benched with them.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "HubBenchSupport.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "menus/leaderboard/StateMenuLeaderboard.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"

namespace {

constexpr int32_t kEntries = 200;

std::vector<std::unique_ptr<AvatarRankingEntry>> rankedPlayers()
{
    std::vector<std::unique_ptr<AvatarRankingEntry>> entries;
    for (int32_t rank = 1; rank <= kEntries; ++rank) {
        auto entry = std::make_unique<AvatarRankingEntry>();
        entry->setEntryId(LogicLong(0, 9000 + rank));
        entry->setName(std::make_unique<String>(("Ranked " + std::to_string(rank)).c_str()));
        entry->setRank(rank);
        entry->setPreviousRank(rank + 1);
        entry->setScore(8000 - rank * 10);
        entry->setClanName(std::make_unique<String>("Keepers"));
        entry->setClanBadge(rank % 24);
        entries.push_back(std::move(entry));
    }
    return entries;
}

kv::StateMenuLeaderboard* openBoard()
{
    auto* board = dynamic_cast<kv::StateMenuLeaderboard*>(f::StateMachine::getState(kv::StateMenuLeaderboard::Id));
    if (board != nullptr) {
        board->load();
        board->enter(false);
    }
    return board;
}

void deliver(const std::vector<std::unique_ptr<AvatarRankingEntry>>& entries)
{
    kv::onLeaderBoardDirect(0, kEntries, 0);
    for (const auto& entry : entries) {
        kv::onLeaderBoardData(0, entry.get(), nullptr);
    }
}

void BM_RankingToFilledList(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    kv::StateMenuLeaderboard* board = openBoard();
    if (board == nullptr) {
        state.SkipWithError("no leaderboard registered");
        return;
    }
    const auto entries = rankedPlayers();
    for (auto _ : state) {
        deliver(entries);
        benchmark::DoNotOptimize(kv::StateMenuLeaderboard::list(0)->size());
    }
    board->exit(true);
    board->unload();
    kv::StateMenuLeaderboard::clearLists();
}
BENCHMARK(BM_RankingToFilledList)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardFrame(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    kv::StateMenuLeaderboard* board = openBoard();
    if (board == nullptr) {
        state.SkipWithError("no leaderboard registered");
        return;
    }
    deliver(rankedPlayers());
    for (auto _ : state) {
        board->update(1.0f / 60.0f);
        board->render();
    }
    board->exit(true);
    board->unload();
    kv::StateMenuLeaderboard::clearLists();
}
BENCHMARK(BM_LeaderboardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
