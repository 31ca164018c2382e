// Avatar wire form: encode, decode and checksum, in avatars per second (a
// battle state pass encodes every player's avatar).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"

namespace {

// A played-in avatar: a clan, a few dozen commodities, pending cards.
std::unique_ptr<LogicClientAvatar> makeAvatar()
{
    // The content is fixed, with no random part, so encode, decode and checksum all work on the
    // same avatar.
    auto avatar = std::make_unique<LogicClientAvatar>();
    avatar->setAccountId(LogicLong(12, 345678));
    avatar->setName(String("Benchmark Player"));
    avatar->setScore(2450);
    avatar->setArena(7);
    // Two commodity types get 30 ids each, with counts that spread from 0 to 29,000 and from 0 to
    // 493, so small and large numbers both occur.
    for (int32_t i = 0; i < 30; ++i) {
        avatar->setCommodityCount(0, 5000001 + i, 1000 * i);
        avatar->setCommodityCount(4, 5000011 + i, 17 * i);
    }
    // Counts cycle through 0 to 6, so of the 40 cards six are set to zero (0, 7, 14 and so on to
    // 35) and 34 are pending.
    for (int32_t card = 0; card < 40; ++card) {
        avatar->setPendingSpellCount(card, card % 7);
    }
    avatar->setAllianceId(new LogicLong(3, 99));
    avatar->setAllianceName(String("Bench Clan"));
    avatar->setBattleCount(900);
    avatar->setBattleWinCount(480);
    return avatar;
}

void BM_AvatarEncode(benchmark::State& state)
{
    const std::unique_ptr<LogicClientAvatar> avatar = makeAvatar();
    ByteStream stream(512);
    for (auto _ : state) {
        // Rewinds the one stream, so each encode starts at the beginning instead of appending to
        // the previous avatar.
        stream.resetOffset();
        avatar->encode(stream);
        benchmark::DoNotOptimize(stream.getByteArray());
    }
    // One avatar per iteration, so the items per second are avatars per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AvatarEncode);

// Encodes a sample avatar once, untimed, and decodes those bytes repeatedly into one target. From
// the second iteration on, decode() meets an avatar that is already filled, so replacing old
// contents is part of the cost.
void BM_AvatarDecode(benchmark::State& state)
{
    const std::unique_ptr<LogicClientAvatar> source = makeAvatar();
    ByteStream encoded(512);
    source->encode(encoded);
    const std::vector<uint8_t> bytes(encoded.getByteArray(), encoded.getByteArray() + encoded.getLength());
    LogicClientAvatar avatar;
    for (auto _ : state) {
        // A new stream starts reading at the first byte again; making it is timed along with the
        // decode.
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        benchmark::DoNotOptimize(avatar.decode(stream));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AvatarDecode);

// The avatar does not change between calls, so the loop repeats the checksum of the same contents.
void BM_AvatarChecksum(benchmark::State& state)
{
    const std::unique_ptr<LogicClientAvatar> avatar = makeAvatar();
    for (auto _ : state) {
        benchmark::DoNotOptimize(avatar->getChecksum());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AvatarChecksum);

} // namespace
