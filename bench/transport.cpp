// Transport figures: cipher throughput in place, and framed messages through
// Messaging and the test peer over loopback (throughput and round trip).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/transport/Crypto.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/PepperEncrypter.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/transport/TransportSettings.h"
#include "server/PeerConnection.h"
#include "server/GamePeer.h"

namespace {

// Measures cipher cost in memory first, then the cost of whole messages over a loopback
// connection. The cipher runs reuse one buffer and leave key setup outside the timed loop. For the
// message runs, Loopback starts an echoing peer and connects a Messaging client, after which
// send() puts out type 10400 and take() polls for the replies. open() has to succeed before either
// is called, since it creates the client.
void BM_RC4InPlace(benchmark::State& state)
{
    const TransportSettings settings;
    RC4Encrypter cipher(settings.getNetworkKey(), settings.getConnectionNonce());
    std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        cipher.encrypt(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RC4InPlace)->Arg(64)->Arg(4096)->Arg(65536);

void BM_PepperInPlace(benchmark::State& state)
{
    uint8_t key[32];
    uint8_t nonce[24];
    Crypto::randomBytes(key, 32);
    Crypto::randomBytes(nonce, 24);
    // Both ends start from the same key and nonce and handle the same messages in the same order,
    // so each decrypt meets the state its encrypt used.
    PepperEncrypter sender(key, nonce);
    PepperEncrypter receiver(key, nonce);
    const int32_t length = static_cast<int32_t>(state.range(0));
    // The 16 extra bytes hold what encrypt adds to the payload, so an argument of 64 needs an
    // 80-byte buffer and decrypt is given 80.
    std::vector<uint8_t> buffer(static_cast<size_t>(length) + 16, 0x5A);
    for (auto _ : state) {
        sender.encrypt(buffer.data(), buffer.data(), length);
        if (receiver.decrypt(buffer.data(), buffer.data(), length + 16) != 0)
            state.SkipWithError("did not verify");
    }
    // Counts the payload once per iteration, although it is both encrypted and decrypted, and
    // leaves out the 16 added bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}
BENCHMARK(BM_PepperInPlace)->Arg(64)->Arg(4096)->Arg(65536);

// A client connected to an echoing peer.
struct Loopback {
    // Declaration order matters: peer is built from settings, and messaging, declared last, is
    // destroyed first while the peer still exists.
    TransportSettings settings;
    GamePeer peer{settings};
    std::unique_ptr<Messaging> messaging;

    bool open()
    {
        // The echo handler is registered before the peer starts, so no frame can arrive without
        // it. It returns the version and payload unchanged under type 20400.
        peer.onType(10400, [](PeerConnection& connection, const PeerFrame& frame) {
            connection.sendFrame(20400, frame.version, frame.payload);
        });
        // Port 0 lets the system choose a free port; the client reads the real one from getPort()
        // below.
        if (!peer.start("127.0.0.1", 0))
            return false;
        messaging = std::make_unique<Messaging>(80);
        // RC4 keeps a running keystream position, so the two encrypters are separate objects even
        // though they start from the same key and nonce.
        messaging->setEncrypters(new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()),
                                 new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()), nullptr);
        messaging->connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
        // Waits for at most 100000 yields, so a connection that never completes gives false
        // instead of hanging the run.
        for (int spins = 0; spins < 100000 && !messaging->isConnected(); ++spins)
            std::this_thread::yield();
        return messaging->isConnected();
    }
    bool send(int32_t size)
    {
        uint8_t* payload = size > 0 ? new uint8_t[static_cast<size_t>(size)]() : nullptr;
        return messaging->send(new RawMessage(10400, 0, payload, size));
    }
    // Takes count echoes; false when the connection ended first.
    bool take(int32_t count)
    {
        while (count > 0) {
            // The queue is asked before the connection state, so replies that arrived before a
            // disconnect are still counted. Messages taken from it are owned here and deleted.
            if (RawMessage* message = messaging->nextMessage()) {
                delete message;
                --count;
            } else if (!messaging->isConnected()) {
                return false;
            } else {
                std::this_thread::yield();
            }
        }
        return true;
    }
};

void BM_MessagingRoundTrip(benchmark::State& state)
{
    Loopback loopback;
    if (!loopback.open()) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        if (!loopback.send(static_cast<int32_t>(state.range(0))) || !loopback.take(1)) {
            state.SkipWithError("connection lost");
            break;
        }
    }
}
// Real time is used because the waiting thread's CPU time does not represent work done by the peer
// and the connection.
BENCHMARK(BM_MessagingRoundTrip)->Arg(16)->Arg(1024)->UseRealTime();

void BM_MessagingFramesPerSecond(benchmark::State& state)
{
    Loopback loopback;
    if (!loopback.open()) {
        state.SkipWithError("no connection");
        return;
    }
    constexpr int32_t batch = 64; // within the 80-entry queues
    for (auto _ : state) {
        // The whole batch goes out before any reply is read, so up to 64 messages are under way at
        // once, unlike the round trip, which has one.
        for (int32_t k = 0; k < batch; ++k)
            loopback.send(static_cast<int32_t>(state.range(0)));
        if (!loopback.take(batch)) {
            state.SkipWithError("connection lost");
            break;
        }
    }
    // Each frame crosses the connection twice (there and back).
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * batch * 2);
    // Payload bytes only, in both directions: with argument 64 one iteration counts 64 * 2 * 64 =
    // 8192 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * batch * 2 * state.range(0));
}
BENCHMARK(BM_MessagingFramesPerSecond)->Arg(64)->Arg(4096)->UseRealTime();

} // namespace
