#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_SOAK_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV_SOAK_SANITIZER_HEAP 1
#endif
#endif
#ifdef KV_SOAK_SANITIZER_HEAP
// The sanitizer runtime's count of live heap bytes (its own allocator).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"
#include "support/TransportTestUtil.h"
#include "server/LoginScript.h"
#include "server/PeerBattleHost.h"
#include "server/GamePeer.h"
#include "foundation/battleconfig/BattleConfig.h"

namespace {

// Bytes of heap in use now.
size_t soakHeapInUse()
{
#ifdef KV_SOAK_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

struct SoakForm {
    int32_t clients;
    int32_t battles;
    int32_t battleTicks;
    int32_t turns;
    int32_t hostileClients;
    int32_t hostileConnectionsEach;
    int32_t seconds;
};

// KV_SOAK=full runs the long form; CI and the thread checker run the short one.
SoakForm soakForm()
{
    const char* form = std::getenv("KV_SOAK");
    if (form != nullptr && std::string(form) == "full")
        return {200, 20, 600, 5, 20, 6, 120};
    return {40, 4, 300, 3, 6, 3, 60};
}

// Honest clients log in, play home turns and battles on the accelerated
// clock while hostile clients send garbage, stall and reconnect in a loop:
// nothing crashes, every battle's checksums agree, the server's memory comes
// back, and every hostile connection was closed with a logged reason.
TEST(LocalServerSoakTest, HonestClientsPlayOnWhileHostileOnesAreClosed)
{
    headlessdata::load();
    ASSERT_TRUE(statictest::loadSample());
    const SoakForm form = soakForm();
    const auto deadline = soak_test::SoakClock::now() + std::chrono::seconds(form.seconds);

    TransportSettings settings;
    GamePeer peer{settings};
#ifndef KV_SOAK_SANITIZER_HEAP
    // glibc makes a heap arena per burst of new threads, once, and counts
    // each arena's own header as bytes in use: with one arena the figure
    // below holds only what the program allocated.
    mallopt(M_ARENA_MAX, 1);
#endif
    PeerLimits limits;
    limits.maxFrameBytes = 64 * 1024;
    limits.frameStallMilliseconds = 300;
    limits.idleMilliseconds = 20000;
    limits.maxConnections = form.clients + form.hostileClients + 32;
    limits.maxConnectionsPerAddress = limits.maxConnections;
    peer.setLimits(limits);
    peer.setRecordFrames(false);
    // The log goes to the test (room made before measuring), not the server.
    std::mutex closedMutex;
    std::vector<int32_t> closedPorts;
    closedPorts.reserve(static_cast<size_t>(4 * (form.clients + form.hostileClients * form.hostileConnectionsEach)));
    peer.setKeptCloseRecords(0);
    peer.setCloseLogger([&](const PeerCloseRecord& record) {
        const size_t colon = record.address.rfind(':');
        if (record.reason.empty() || colon == std::string::npos || record.address.compare(0, colon, "127.0.0.1") != 0)
            return;
        std::lock_guard<std::mutex> lock(closedMutex);
        if (closedPorts.size() < closedPorts.capacity())
            closedPorts.push_back(std::atoi(record.address.c_str() + colon + 1));
    });
    LoginScript logins{peer};
    logins.setKeepLogins(false);
    PeerBattleHost::Options options;
    options.ticks = form.battleTicks;
    PeerBattleHost host{peer, options};
    ASSERT_TRUE(peer.start("127.0.0.1", 0));
    const int32_t port = peer.getPort();
    // Warm the server (first battle, first login) before measuring.
    {
        soak_test::SoakTally warm;
        soak_test::SoakClient client{settings};
        ASSERT_TRUE(client.connect(port));
        soak_test::playHonestClient(client, 1, form.battleTicks, warm);
        ASSERT_EQ(warm.battles.load(), 1);
    }
    ASSERT_TRUE(transport_test::eventually([&] { return peer.openCount() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // the warm connection released
    const size_t heapBefore = soakHeapInUse();

    soak_test::SoakTally tally;
    std::mutex portsMutex;
    std::vector<int32_t> hostilePorts;
    hostilePorts.reserve(static_cast<size_t>(form.hostileClients * form.hostileConnectionsEach));
    std::vector<std::thread> drivers;
    const int32_t honestThreads = 8;
    for (int32_t t = 0; t < honestThreads; ++t) {
        drivers.emplace_back([&, t] {
            // Every client of this thread connects first, so all are open together.
            std::vector<std::unique_ptr<soak_test::SoakClient>> clients;
            for (int32_t k = t; k < form.clients; k += honestThreads) {
                clients.push_back(std::make_unique<soak_test::SoakClient>(settings));
                if (!clients.back()->connect(port))
                    ++tally.failures;
            }
            int32_t index = t;
            for (auto& client : clients) {
                if (soak_test::SoakClock::now() > deadline)
                    break;
                const bool battles = index % (form.clients / form.battles) == 0;
                soak_test::playHonestClient(*client, form.turns, battles ? form.battleTicks : 0, tally);
                index += honestThreads;
            }
        });
    }
    for (int32_t h = 0; h < form.hostileClients; ++h) {
        drivers.emplace_back([&, h] {
            std::mt19937 random(static_cast<uint32_t>(1000 + h));
            for (int32_t k = 0; k < form.hostileConnectionsEach && soak_test::SoakClock::now() < deadline; ++k) {
                const int32_t local = soak_test::playHostileConnection(port, h + k, random, std::chrono::seconds(10));
                if (local > 0) {
                    std::lock_guard<std::mutex> lock(portsMutex);
                    hostilePorts.push_back(local);
                }
            }
        });
    }
    for (std::thread& driver : drivers)
        driver.join();

    EXPECT_LT(soak_test::SoakClock::now(), deadline) << "the soak ran out of time";
    EXPECT_EQ(tally.failures.load(), 0);
    EXPECT_EQ(tally.loggedIn.load(), form.clients);
    EXPECT_EQ(tally.turns.load(), form.clients * form.turns);
    EXPECT_TRUE(transport_test::eventually([&] { return host.getTurns() == form.clients * form.turns + 1; }));
    EXPECT_EQ(tally.battles.load(), form.battles);
    // The server counts a battle once its last heartbeat is written.
    EXPECT_TRUE(transport_test::eventually([&] { return host.getBattlesFinished() == form.battles + 1; }))
        << host.getBattlesStarted() << " started, " << host.getBattlesFinished() << " finished";
    EXPECT_EQ(tally.agreeingHeartbeats.load(), form.battles * (form.battleTicks / PeerBattleHost::HEARTBEAT_INTERVAL));
    EXPECT_EQ(tally.disagreeingHeartbeats.load(), 0);

    // Every hostile connection was closed with a reason naming its address.
    EXPECT_EQ(static_cast<int32_t>(hostilePorts.size()), form.hostileClients * form.hostileConnectionsEach);
    ASSERT_TRUE(transport_test::eventually([&] { return peer.openCount() == 0; }));
    {
        std::lock_guard<std::mutex> lock(closedMutex);
        for (int32_t local : hostilePorts)
            EXPECT_EQ(std::count(closedPorts.begin(), closedPorts.end(), local), 1) << local;
    }

    // Ended connections are released (a reap pass runs at least twice a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const size_t heapAfter = soakHeapInUse();
    EXPECT_LE(static_cast<double>(heapAfter), static_cast<double>(heapBefore) * 1.10)
        << "before " << heapBefore << " after " << heapAfter;
    peer.stop();
}

} // namespace

namespace {

// The AI the local server's battles are played by: two sides restored from
// the same state agree tick by tick, and the battle is not the idle one.
TEST(LocalServerBattleTest, ComputerPlayedBattlesAgreeBetweenTwoSidesAndDifferFromAnIdleOne)
{
    headlessdata::load();
    ASSERT_TRUE(statictest::loadSample());
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(11);
    PeerMatch server;
    PeerMatch client;
    PeerMatch idle;
    ASSERT_GT(server.restore(record.data(), static_cast<int32_t>(record.size())), 0);
    ASSERT_GT(client.restore(record.data(), static_cast<int32_t>(record.size())), 0);
    ASSERT_GT(idle.restore(record.data(), static_cast<int32_t>(record.size())), 0);
    server.letComputerPlay();
    client.letComputerPlay();
    int32_t differentFromIdle = 0;
    for (int32_t tick = 1; tick <= 900; ++tick) {
        server.tick();
        client.tick();
        idle.tick();
        ASSERT_EQ(server.getChecksum(), client.getChecksum()) << tick;
        differentFromIdle += server.getChecksum() != idle.getChecksum() ? 1 : 0;
    }
    EXPECT_GT(differentFromIdle, 0);
}

// A battle of players ends by its rules on their side only "locally" (they
// wait for the server's result); the server's own side must count that as
// the end, or every battle without three crowns ran to the ten-minute cap.
TEST(LocalServerBattleTest, ABattleEndsAtItsTimeLimitAndSuddenDeath)
{
    headlessdata::load();
    ASSERT_TRUE(statictest::loadSample());
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(11);
    PeerMatch idle;
    ASSERT_GT(idle.restore(record.data(), static_cast<int32_t>(record.size())), 0);
    const int32_t end = (kv::BattleConfig::getPlayTimeSeconds() + kv::BattleConfig::getSuddenDeathTimeSeconds()) * 60;
    ASSERT_GT(end, 0);
    int32_t ticks = 0;
    while (!idle.isFinished() && ticks < 36000) {
        idle.tick();
        ++ticks;
    }
    EXPECT_TRUE(idle.isFinished());
    EXPECT_EQ(idle.getCrowns(0), 0);
    EXPECT_EQ(idle.getCrowns(1), 0);
    EXPECT_GE(ticks, end);
    EXPECT_LE(ticks, end + 60);
}

} // namespace
