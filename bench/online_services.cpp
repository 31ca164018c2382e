// Client services: a ranking list from payload bytes to its last callback, a
// clan stream into social messages, and the merged social list rebuilt.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/services/LeaderBoard.h"
#include "online/social/ClanStream.h"
#include "online/social/SocialData.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"

namespace {

// Feeds the client service handlers with data built in memory, so no server or session takes part.
// This helper encodes a ranking list that the first benchmark decodes and hands on entry by entry;
// the second passes a prepared clan stream through the same handlers into the social messages; the
// third fills the social sources and rebuilds their merged list. Callbacks and social data are
// global, so each benchmark clears what it set before it returns.
std::vector<uint8_t> encodedRankingList(int32_t count)
{
    AvatarRankingListMessage message;
    message.setTimerSeconds(3600);
    for (int32_t rank = 1; rank <= count; ++rank) {
        auto entry = std::make_unique<AvatarRankingEntry>();
        entry->setEntryId(LogicLong(0, rank));
        entry->setName(std::make_unique<String>("Ranked player"));
        entry->setRank(rank);
        entry->setScore(8000 - rank);
        message.getEntries().add(std::move(entry));
    }
    message.encode();
    const uint8_t* bytes = message.getByteStream().getByteArray();
    // The bytes are copied out before destruct, because the pointer leads into the message's own
    // stream.
    std::vector<uint8_t> payload(bytes, bytes + message.getEncodingLength());
    message.destruct();
    return payload;
}

void BM_RankingListToLastCallback(benchmark::State& state)
{
    const std::vector<uint8_t> payload = encodedRankingList(200);
    th::ClientServiceHandlers handlers;
    int64_t scoreSum = 0;
    // The callback holds a reference to the local scoreSum, so it must be cleared before this
    // function returns. With 200 entries the scores run from 7999 down to 7800, which adds
    // 1,579,900 per pass if each entry arrives once.
    th::LeaderBoard::setCallbacks([&](int32_t, const RankingEntry* entry, void*) { scoreSum += entry->getScore(); },
                                  [](int32_t, int32_t, int32_t) {});
    for (auto _ : state) {
        AvatarRankingListMessage message;
        // Decoding gets its own heap copy, so payload stays the same for the next pass. The
        // allocation and the copy are counted in the time.
        auto* bytes = new uint8_t[payload.size()];
        std::memcpy(bytes, payload.data(), payload.size());
        message.decodePayload(0, bytes, static_cast<int32_t>(payload.size()));
        // The session's list splitting, then the service handlers.
        const auto& entries = message.getEntries();
        handlers.onRankingListCount(message.getMessageType(), entries.size(), message.getTimerSeconds());
        for (int32_t i = 0; i < entries.size(); ++i)
            handlers.onRankingEntry(message.getMessageType(), *entries.get(i));
        // The handlers were given references to entries inside the message, so it is torn down
        // only after the last of them.
        message.destruct();
    }
    benchmark::DoNotOptimize(scoreSum);
    th::LeaderBoard::clearCallbacks();
}
BENCHMARK(BM_RankingListToLastCallback);

void BM_ClanStreamIntoSocialMessages(benchmark::State& state)
{
    std::vector<std::unique_ptr<StreamEntry>> stream;
    for (int32_t i = 0; i < 100; ++i) {
        // Every fourth entry is a donation request: 25 requests and 75 chat lines in 100. Entry
        // ids run from 0 to 99 and sender ids from 500 to 599, so none repeats.
        if (i % 4 == 0) {
            auto request = std::make_unique<DonateStreamEntry>();
            request->setEntryId(LogicLong(0, i));
            request->setSenderAvatarId(LogicLong(0, 500 + i));
            request->addDonation(LogicLong(0, 42), -1);
            stream.push_back(std::move(request));
        } else {
            auto chat = std::make_unique<ChatStreamEntry>();
            chat->setEntryId(LogicLong(0, i));
            chat->setSenderAvatarId(LogicLong(0, 500 + i));
            chat->setSenderName(std::make_unique<String>("Clanmate"));
            chat->setMessage(std::make_unique<String>("a line of clan chat"));
            stream.push_back(std::move(chat));
        }
    }
    th::ClientServiceHandlers handlers;
    th::Alliance::setCallbacks(kv::onClanStreamData, kv::onClanStreamDirect);
    for (auto _ : state) {
        // Without this the messages of earlier passes would still be there when the stream is sent
        // again. The clearing is part of the measured time.
        kv::clearClanData();
        handlers.onAllianceStreamCount(static_cast<int32_t>(stream.size()));
        for (const auto& entry : stream)
            handlers.onAllianceStreamEntry(*entry);
        benchmark::DoNotOptimize(kv::socialMessages().size());
    }
    // Read before the final clear below, so the counter shows what the last pass left.
    state.counters["messages"] = static_cast<double>(kv::socialMessages().size());
    th::Alliance::clearCallbacks();
    kv::clearClanData();
    for (auto& entry : stream)
        entry->destruct();
}
BENCHMARK(BM_ClanStreamIntoSocialMessages);

void BM_MergedSocialListFromFiveSources(benchmark::State& state)
{
    kv::SocialData::clear();
    // Source 0 holds ids 0 to 199, source 1 holds 100 to 299, and so on. Five sources therefore
    // give 1000 entries but 600 distinct ids. A shared player also has two scores: id 100 scores
    // 700 in source 0 and 0 in source 1.
    for (int32_t source = 0; source < kv::SocialData::SOURCE_COUNT; ++source) {
        kv::SocialData::beginSource(source, 200);
        for (int32_t i = 0; i < 200; ++i) {
            kv::SocialPlayer player;
            // Half of every list is shared with the next source.
            player.playerId = source * 100 + i;
            player.name = "Friend";
            player.score = i * 7;
            kv::SocialData::addPlayer(player);
        }
    }
    for (auto _ : state) {
        // The sources do not change between passes, so the list is marked each time to make
        // refresh build it again.
        kv::SocialData::markForRebuild();
        kv::SocialData::refresh();
        benchmark::DoNotOptimize(kv::SocialData::mergedPlayers().size());
    }
    state.counters["players"] = static_cast<double>(kv::SocialData::mergedPlayers().size());
    kv::SocialData::clear();
    // The web profile is shared by the whole program; its flags go back to 0 so that later
    // benchmarks do not start with some raised.
    kv::webProfile().flags = 0;
}
BENCHMARK(BM_MergedSocialListFromFiveSources)->Unit(benchmark::kMicrosecond);

} // namespace
