// The leaderboard and clan menus on the dummy graphics platform: 200
// ranking entries from the direct callback to the filled list (goal under
// 1 ms), and a frame of the leaderboard showing them over the hub, whose
// update runs beneath (under 0.3 ms).
// Then sorting 200 clan search results by each of the search's orders
// (under 50 µs), and a frame of the clan screen listing a full clan's 50
// members (under 0.3 ms). The region list's frame is benched with the clan
// form (menus_profiles).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HubBenchSupport.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "menus/clan/StateMenuClanInfo.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "menus/leaderboard/StateMenuLeaderboard.h"
#include "online/services/Alliance.h"
#include "online/social/ClanData.h"
#include "online/social/ClanStream.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"

namespace {

constexpr int32_t kEntries = 200;

// Builds the entries in rank order. The vector owns them, and the callbacks are handed plain
// pointers.
std::vector<std::unique_ptr<AvatarRankingEntry>> rankedPlayers()
{
    std::vector<std::unique_ptr<AvatarRankingEntry>> entries;
    for (int32_t rank = 1; rank <= kEntries; ++rank) {
        auto entry = std::make_unique<AvatarRankingEntry>();
        entry->setEntryId(LogicLong(0, 9000 + rank));
        entry->setName(std::make_unique<String>(("Ranked " + std::to_string(rank)).c_str()));
        entry->setRank(rank);
        entry->setPreviousRank(rank + 1);
        // Falls as the rank grows, from 7990 at rank 1 to 6000 at rank 200, so score and rank
        // agree.
        entry->setScore(8000 - rank * 10);
        entry->setClanName(std::make_unique<String>("Keepers"));
        entry->setClanBadge(rank % 24);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Returns null when the state is missing or of another type. Otherwise the board is loaded and
// entered, and the caller has to exit and unload it.
kv::StateMenuLeaderboard* openBoard()
{
    auto* board = dynamic_cast<kv::StateMenuLeaderboard*>(f::StateMachine::getState(kv::StateMenuLeaderboard::Id));
    if (board != nullptr) {
        board->load();
        board->enter(false);
    }
    return board;
}

// Announces the number of entries first, then hands them over one by one, all for list 0. The
// entries stay the caller's.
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
    // Built once outside the loop, so only the delivery is timed, not the making of names and
    // entries.
    const auto entries = rankedPlayers();
    for (auto _ : state) {
        deliver(entries);
        benchmark::DoNotOptimize(kv::StateMenuLeaderboard::list(0)->size());
    }
    board->exit(true);
    board->unload();
    // The lists are reached through the class, not the board, so unloading the board is not relied
    // on to empty them for the next benchmark.
    kv::StateMenuLeaderboard::clearLists();
}
BENCHMARK(BM_RankingToFilledList)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardFrame(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    // The dummy state's empty clip would cull the whole tree.
    hubbench::ScreenClip clip;
    kv::StateMenuLeaderboard* board = openBoard();
    if (board == nullptr) {
        state.SkipWithError("no leaderboard registered");
        return;
    }
    // The entries are a temporary that is gone after this statement, so the frames below have to
    // draw from what the callbacks kept.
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

// Multiplying and taking the remainder scatters the values, yet gives the same ones on every run.
// For i = 1 and 2 the names end in 919 and 838 and the scores are 44729 and 29458. Each member
// count from 1 to 50 occurs four times, so that order also meets ties.
std::vector<kv::ClanSearchEntry> searchResults()
{
    std::vector<kv::ClanSearchEntry> results;
    for (int32_t i = 0; i < kEntries; ++i) {
        kv::ClanSearchEntry entry;
        entry.name = "Clan " + std::to_string((i * 7919) % 1000);
        entry.score = (i * 104729) % 60000;
        entry.memberCount = 1 + (i * 31) % 50;
        entry.badge = i % 24;
        entry.clanId = 1000 + i;
        results.push_back(entry);
    }
    return results;
}

// The menu's three orders, each on the server's order again.
void BM_SearchSort200(benchmark::State& state)
{
    const std::vector<kv::ClanSearchEntry> received = searchResults();
    std::vector<kv::ClanSearchEntry> rows;
    for (auto _ : state) {
        // One iteration is three sorts, so the reported time covers all the orders together.
        for (auto less : {kv::ClanSearchEntry::lessByName, kv::ClanSearchEntry::lessByScore,
                          kv::ClanSearchEntry::lessByMembers}) {
            // Sorting the previous result would time a partly ordered list. The copy of 200
            // entries with their names is inside the measured time.
            rows = received;
            std::sort(rows.begin(), rows.end(), less);
            benchmark::DoNotOptimize(rows.data());
        }
    }
}
BENCHMARK(BM_SearchSort200)->Unit(benchmark::kMicrosecond);

// A full clan's data as they arrive: header, 50 members, chest.
void receiveFullClan()
{
    // Feeds the header, the details and the loop, so the announced count matches the members sent.
    constexpr int32_t kMembers = 50;
    th::Alliance::ClanHeaderRecord header;
    header.idHigh = 0;
    header.idLow = 4242;
    header.name = "Keepers";
    header.badge = 7;
    header.clanType = 1;
    header.memberCount = kMembers;
    header.score = 23456;
    th::Alliance::DescriptionRecord details{"A full clan", kMembers};
    kv::takeClanHeader(header, &details, 0);
    for (int32_t i = 0; i < kMembers; ++i) {
        th::Alliance::MemberRecord member;
        member.idHigh = 0;
        member.idLow = 500 + i;
        const std::string name = "Keeper " + std::to_string(i + 1);
        member.name = name.c_str();
        member.values[0] = i == 0 ? 2 : 1;
        member.values[1] = (i * 7) % 300;
        // Runs down from 4000 for the first member to 1403 for the last, in step with values[3],
        // which counts up from 1.
        member.values[2] = 4000 - i * 53;
        member.values[3] = i + 1;
        // Every fourth member, starting with the second, gets i + 3, two more than its values[3]:
        // i = 5 gives 8 against 6. The others get 0.
        member.values[4] = i % 4 == 1 ? i + 3 : 0;
        kv::takeClanMember(member);
    }
    th::Alliance::ChestRecord chest;
    chest.present = 1;
    chest.state = 1;
    chest.points = 40;
    kv::takeClanChest(chest);
}

void BM_ClanMembersFrame(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    hubbench::ScreenClip clip;
    auto* info = dynamic_cast<kv::StateMenuClanInfo*>(f::StateMachine::getState(kv::StateMenuClanInfo::Id));
    if (info == nullptr) {
        state.SkipWithError("no clan screen registered");
        return;
    }
    // Emptied before the screen opens, so what it shows can come only from the records received
    // below, after it was entered.
    kv::clearClanData();
    info->load();
    info->enter(false);
    receiveFullClan();
    // Checked before timing, since frames of an unfilled screen would give a misleadingly low
    // figure. The failure does not return here, so the exit, unload and clearing below still run.
    if (!info->filled()) {
        state.SkipWithError("the clan screen did not fill");
    } else {
        for (auto _ : state) {
            info->update(1.0f / 60.0f);
            info->render();
        }
    }
    info->exit(true);
    info->unload();
    kv::clearClanData();
}
BENCHMARK(BM_ClanMembersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
