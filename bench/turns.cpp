// Turn synchronisation figures: battle datagram packets encoded and decoded
// per second, the home turn update per tick on an empty logic, a home
// catch-up of 1100 ticks (55 s in the background), and a 64 KB sector state
// restored with and without zlib.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include <zlib.h>

#include "foundation/util/ZlibBuffer.h"
#include "logic/LogicRealtimeListener.h"
#include "codec/ByteStream.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/SessionTurnSync.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/udp/UdpMessage.h"
#include "protocol/udp/UdpPacket.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"

namespace {

// A heartbeat-sized reliable message and four acknowledgements.
std::vector<std::unique_ptr<UdpMessage>> benchUdpMessages()
{
    // Builds three messages numbered 1 to 3, each with 24 bytes of payload filled with its index,
    // so a packet carries 72 payload bytes.
    std::vector<std::unique_ptr<UdpMessage>> messages;
    for (int32_t i = 0; i < 3; ++i)
        messages.push_back(std::make_unique<UdpMessage>(i + 1, true, SectorHeartbeatMessage::MESSAGE_TYPE,
                                                        std::vector<uint8_t>(24, static_cast<uint8_t>(i))));
    return messages;
}

void BM_UdpPacketEncode(benchmark::State& state)
{
    const auto messages = benchUdpMessages();
    // encode() takes plain pointers, so this list only borrows the messages; the owning vector
    // must stay alive while it is used.
    std::vector<const UdpMessage*> list;
    for (const auto& message : messages)
        list.push_back(message.get());
    const std::vector<uint8_t> acks{1, 2, 3, 4};
    for (auto _ : state) {
        // A new stream is made and destructed in each iteration, so its setup and release are part
        // of the measured time.
        ByteStream out(128);
        benchmark::DoNotOptimize(UdpPacket::encode(acks, list, out));
        out.destruct();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_UdpPacketEncode);

void BM_UdpPacketDecode(benchmark::State& state)
{
    const auto messages = benchUdpMessages();
    std::vector<const UdpMessage*> list;
    for (const auto& message : messages)
        list.push_back(message.get());
    ByteStream out(128);
    UdpPacket::encode({1, 2, 3, 4}, list, out);
    // The encoded bytes are copied out before destruct(), so the timed loop does not depend on the
    // stream's storage.
    const std::vector<uint8_t> bytes(out.getByteArray(), out.getByteArray() + out.getLength());
    out.destruct();
    LogicZentharMessageFactory factory(true, nullptr);
    for (auto _ : state) {
        // A fresh packet per iteration keeps earlier results out of the decode; destroying it is
        // timed as well. The factory is built once, outside the loop.
        UdpPacket packet;
        benchmark::DoNotOptimize(packet.decode(bytes.data(), static_cast<int32_t>(bytes.size()), factory));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_UdpPacketDecode);

// The session's turn synchronisation alone: run state 2, sends dropped.
class BenchTurnSession {
public:
    explicit BenchTurnSession(int32_t realtimeMode)
    {
        // The session services, state and mode are shared by the whole process, so only one
        // BenchTurnSession should exist at a time. The destructor puts them back for the next
        // benchmark.
        Zenthar::SessionServices services;
        services.turnSync = &sync;
        Zenthar::setServices(services);
        // The sender owns the message it is given, so it deletes it, and it returns true so that
        // the caller sees a successful send.
        sync.setTcpSender([](RawMessage* raw) {
            delete raw;
            return true;
        });
        sync.onSessionInit();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        Zenthar::setRealtimeMode(realtimeMode);
    }
    ~BenchTurnSession()
    {
        // The synchronisation is stopped while its services are still installed; the pointer to
        // sync is removed last, before the member itself is destroyed.
        sync.onSessionStop();
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        Zenthar::setRealtimeMode(1);
        Zenthar::clearCallbacks();
        Zenthar::setBattle(nullptr);
        Zenthar::setServices(Zenthar::SessionServices());
    }
    Zenthar::SessionTurnSync sync;
};

void BM_HomeTurnPerTick(benchmark::State& state)
{
    BenchTurnSession session(1);
    // One update runs before timing starts, which keeps the work of the first step out of the
    // figure.
    session.sync.update(0.05f);
    for (auto _ : state)
        session.sync.update(0.05f);
    // Uses the game mode's own tick counter instead of the iteration count, so the rate reflects
    // ticks that really ran.
    state.SetItemsProcessed(session.sync.getGameMode()->getTick());
}
BENCHMARK(BM_HomeTurnPerTick);

void BM_HomeCatchUp1100Ticks(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Every catch-up needs a new session, as the previous one has already advanced. Building
        // it and its first update are done with the timer paused.
        auto session = std::make_unique<BenchTurnSession>(1);
        session->sync.update(0.05f);
        state.ResumeTiming();
        // At 0.05 s per tick, 55 s is 55 / 0.05 = 1100 ticks in a single call.
        session->sync.update(55.0f);
        benchmark::DoNotOptimize(session->sync.getGameMode()->getTick());
        state.PauseTiming();
        // The old session is destroyed before the next is built; otherwise its destructor would
        // clear the services the new one had just installed.
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HomeCatchUp1100Ticks);

// A battle whose state is one 64 KB block.
class BenchBigBattle : public LogicRealtimeListener {
public:
    BenchBigBattle() : block(65536)
    {
        // Multiplying by 31 and keeping the low byte gives a pattern that repeats every 256 bytes:
        // index 8 gives 248 and index 9 gives 279 - 256 = 23. The repetition makes the block easy
        // to compress.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>(i * 31);
    }
    int32_t writeState(ChecksumEncoder& encoder, LogicClientAvatar*) override
    {
        encoder.writeBytes(block.data(), static_cast<int32_t>(block.size()));
        return 1;
    }
    LogicAvatarModifier* getAvatarModifier() override { return nullptr; }
    std::vector<uint8_t> block;
};

void benchSectorState(benchmark::State& state, bool compressed)
{
    BenchTurnSession session(2);
    BenchBigBattle battle;
    Zenthar::setBattle(&battle);
    // Stands in for a real restore: it reads a big-endian length, checks that this many bytes
    // follow, and returns the bytes consumed or -1. The prefix 00 01 00 00 means 65536, so the
    // result is 65540. A prefix with the top bit set becomes negative and is refused.
    Zenthar::setRestoreStateCallback([](const uint8_t* bytes, int32_t count, int32_t) {
        if (count < 4)
            return -1;
        const int32_t length = (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
        return length >= 0 && length <= count - 4 ? length + 4 : -1;
    });
    // The size leaves room for the 65536-byte block plus the other data of the record.
    ByteStream record(70000);
    session.sync.getGameMode()->writeState(record, true);
    std::vector<uint8_t> bytes(record.getByteArray(), record.getByteArray() + record.getLength());
    record.destruct();
    std::vector<uint8_t> packed;
    if (compressed) {
        // compressBound gives the largest possible output, so compress2 cannot run out of space.
        // It then stores the real size in packedLength, and the second resize trims the buffer to
        // that.
        uLongf packedLength = compressBound(static_cast<uLong>(bytes.size()));
        packed.resize(4 + packedLength);
        const auto length = static_cast<uint32_t>(bytes.size());
        // The uncompressed length goes in front with its lowest byte first, the opposite order to
        // the callback's prefix. A length of 65540 is stored as 04 00 01 00.
        for (int32_t i = 0; i < 4; ++i)
            packed[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
        compress2(packed.data() + 4, &packedLength, bytes.data(), static_cast<uLong>(bytes.size()), 6);
        packed.resize(4 + packedLength);
    }
    for (auto _ : state) {
        if (compressed) {
            // Each pass receives a newly allocated buffer that must be released with delete[]; the
            // allocation and release count towards the compressed figure.
            uint8_t* inflated = nullptr;
            const int32_t length =
                decompressInMySQLFormat(packed.data(), static_cast<int32_t>(packed.size()), &inflated, 1);
            session.sync.onSectorState(inflated, length);
            delete[] inflated;
        } else {
            session.sync.onSectorState(bytes.data(), static_cast<int32_t>(bytes.size()));
        }
    }
    // Checked once after the loop, so a state that was refused is reported as an error and not as
    // a fast result.
    if (session.sync.getGameMode()->isWaitingForFullUpdate())
        state.SkipWithError("the state did not restore");
    // Both variants count the uncompressed size, which makes their byte rates directly comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_SectorState64KPlain(benchmark::State& state) { benchSectorState(state, false); }
void BM_SectorState64KCompressed(benchmark::State& state) { benchSectorState(state, true); }
BENCHMARK(BM_SectorState64KPlain);
BENCHMARK(BM_SectorState64KCompressed);

} // namespace
