// Encode and decode throughput of the two largest list messages: a clan
// stream of 500 entries and a player leaderboard of 200 rows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"

namespace {

// Sets the fields held by the StreamEntry base, whichever of the three kinds was built. The values
// follow from the index alone, so every run encodes the same data: entry 61 gets sender id (2,
// 427), value A 11 and an age of 3660 seconds.
void fillBase(StreamEntry& entry, int32_t i)
{
    entry.setEntryId(LogicLong(1, i));
    entry.setSenderAvatarId(LogicLong(2, i * 7));
    entry.setSenderName(std::make_unique<String>("Member name"));
    entry.setSenderValueA(i % 50);
    entry.setAgeSeconds(i * 60);
}

void buildStream(AllianceStreamMessage& message)
{
    message.getEntries().makeEmpty();
    for (int32_t i = 0; i < 500; ++i) {
        std::unique_ptr<StreamEntry> entry;
        // The remainder by 3 mixes the kinds evenly: indexes 0 to 499 give 167 chat, 167 donate
        // and 166 replay entries.
        if (i % 3 == 0) {
            auto chat = std::make_unique<ChatStreamEntry>();
            chat->setMessage(std::make_unique<String>("Anyone up for a friendly battle tonight?"));
            entry = std::move(chat);
        } else if (i % 3 == 1) {
            auto donate = std::make_unique<DonateStreamEntry>();
            donate->setRequestValue(40);
            // In this branch i leaves remainder 1 by 3, so i % 30 takes only the ten values 1, 4,
            // 7 up to 28. The four donations below carry the same value as the requested card.
            donate->getRequestedCards().add(i % 30);
            for (int32_t d = 0; d < 4; ++d) {
                donate->addDonation(LogicLong(3, d), i % 30);
            }
            entry = std::move(donate);
        } else {
            auto replay = std::make_unique<ReplayStreamEntry>();
            replay->setReplayId(LogicLong(4, i));
            replay->setMessage(std::make_unique<String>("Look at this"));
            replay->setBattleLog(String("{\"pcount\":2,\"arena\":3,\"replayV\":1}"));
            entry = std::move(replay);
        }
        // The base fields must be filled before the next line, because moving the pointer into the
        // list leaves entry null.
        fillBase(*entry, i);
        message.getEntries().add(std::move(entry));
    }
}

void buildRanking(AvatarRankingListMessage& message)
{
    message.getEntries().makeEmpty();
    for (int32_t i = 0; i < 200; ++i) {
        auto row = std::make_unique<AvatarRankingEntry>();
        row->setEntryId(LogicLong(5, i));
        row->setName(std::make_unique<String>("Player name"));
        row->setRank(i + 1);
        // Scores fall by 7 per row, from 6000 at rank 1 to 4607 at rank 200, so the rows are
        // already in rank order. The previous rank is always two places lower than the current
        // one.
        row->setScore(6000 - i * 7);
        row->setPreviousRank(i + 3);
        row->setAvatarId(LogicLong(5, i));
        row->setHasClan(i % 2 == 0);
        // Ten neighbouring rows share a clan id, giving 20 ids from (6, 0) to (6, 19). The clan
        // fields are set on odd rows too, although their clan flag is false.
        row->setClanId(LogicLong(6, i / 10));
        row->setClanName(std::make_unique<String>("Clan"));
        row->setClanBadge(i % 40);
        message.getEntries().add(std::move(row));
    }
    message.setTimerSeconds(3600);
}

// Builds the message once before the timed loop and encodes that same object on every pass, so the
// cost of creating the entries stays out of the figure.
template <class Message, class Build>
void encodeLoop(benchmark::State& state, Build build)
{
    Message message;
    build(message);
    int64_t bytes = 0;
    for (auto _ : state) {
        // Drops the stream contents of the previous pass while leaving the entry list alone. This
        // runs inside the timed loop and so counts towards the result.
        message.getByteStream().destruct();
        message.encode();
        bytes += message.getEncodingLength();
        benchmark::DoNotOptimize(message.getByteStream().getByteArray());
    }
    // One item is a whole message, not one entry, so the item rate reads as messages per second.
    // The byte figure is the sum over all passes.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
    message.destruct();
}

// Encodes one message up front, keeps its bytes in a vector and decodes a fresh copy of them on
// each pass into a new message.
template <class Message, class Build>
void decodeLoop(benchmark::State& state, Build build)
{
    Message source;
    build(source);
    source.encode();
    const int32_t length = source.getEncodingLength();
    // The bytes have to be copied out here, since the source stream they belong to is torn down on
    // the next line.
    std::vector<uint8_t> payload(source.getByteStream().getByteArray(), source.getByteStream().getByteArray() + length);
    source.destruct();
    for (auto _ : state) {
        Message message;
        // The allocation and the copy are timed together with the decode, as are constructing and
        // destructing the message. Compare decode figures only with others taken the same way.
        auto* copy = new uint8_t[static_cast<size_t>(length)];
        std::memcpy(copy, payload.data(), payload.size());
        benchmark::DoNotOptimize(message.decodePayload(0, copy, length));
        message.destruct();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * length);
}

void BM_AllianceStreamEncode(benchmark::State& state)
{
    encodeLoop<AllianceStreamMessage>(state, buildStream);
}
void BM_AllianceStreamDecode(benchmark::State& state)
{
    decodeLoop<AllianceStreamMessage>(state, buildStream);
}
void BM_AvatarRankingListEncode(benchmark::State& state)
{
    encodeLoop<AvatarRankingListMessage>(state, buildRanking);
}
void BM_AvatarRankingListDecode(benchmark::State& state)
{
    decodeLoop<AvatarRankingListMessage>(state, buildRanking);
}

BENCHMARK(BM_AllianceStreamEncode);
BENCHMARK(BM_AllianceStreamDecode);
BENCHMARK(BM_AvatarRankingListEncode);
BENCHMARK(BM_AvatarRankingListDecode);

} // namespace
