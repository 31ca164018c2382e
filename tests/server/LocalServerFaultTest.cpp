/*
 * Drives a GamePeer over loopback TCP with clients that break its rules, and checks that each is
 * closed for the expected reason while others keep working. The peer gets its limits before it
 * starts, clients then connect to the port it reports, and the verdict is read from two sides: the
 * client sees its socket close, and the peer's close records give connection index, address and
 * reason. Those records appear asynchronously, so they are polled. Expected indexes follow
 * connection order from 0, so clients must connect in a fixed order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "protocol/transport/Messaging.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/transport/TransportSettings.h"
#include "support/HostileClient.h"
#include "support/TransportTestUtil.h"
#include "server/LoginScript.h"
#include "server/GamePeer.h"

namespace {

using hostile_test::frameHeader;
using hostile_test::HostileClient;

class LocalServerFaultTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The limits are small so that faults show quickly, and they depend on each other: the
        // stall limit (150 ms) is below the idle limit (300 ms), so a half-sent frame is reported
        // as stalled rather than idle. The reason texts expected below repeat 4096 and 300, so
        // change them together.
        PeerLimits limits;
        limits.maxFrameBytes = 4096;
        limits.frameStallMilliseconds = 150;
        limits.idleMilliseconds = 300;
        limits.maxConnections = 6;
        limits.maxConnectionsPerAddress = 4;
        peer.setLimits(limits);
        // Port 0 lets the system pick a free port; the tests read it back with getPort().
        ASSERT_TRUE(peer.start("127.0.0.1", 0));
    }

    // The record of the peer's close of connection index, if any.
    bool closedWith(int32_t index, const std::string& reason)
    {
        return transport_test::eventually([&] {
            // The reason need only contain the given text, while the address must start with the
            // loopback address and a colon, since the client's port after it varies.
            for (const PeerCloseRecord& record : peer.closeRecords()) {
                if (record.connection == index && record.reason.find(reason) != std::string::npos &&
                    record.address.rfind("127.0.0.1:", 0) == 0)
                    return true;
            }
            return false;
        });
    }

    // Declaration order matters: peer is built from settings and script from peer, and destruction
    // runs in reverse.
    TransportSettings settings;
    GamePeer peer{settings};
    LoginScript script{peer};
};

// Each misbehaviour ends that connection alone, with its reason logged
// against the client's address.
TEST_F(LocalServerFaultTest, AMisbehavingClientIsClosedWithItsReason)
{
    // Announces 100 bytes of body but delivers 10, so the frame stays 90 short.
    std::vector<uint8_t> stalled = frameHeader(10108, 100);
    stalled.insert(stalled.end(), 10, 0x11);
    std::vector<uint8_t> garbageLogin = frameHeader(10101, 20, 3);
    garbageLogin.insert(garbageLogin.end(), 20, 0xA5);
    // Announces 16,777,215 bytes and sends just 64, so the close has to come from the announced
    // length, not from data received.
    std::vector<uint8_t> overCeiling = frameHeader(10101, 0xFFFFFF);
    overCeiling.insert(overCeiling.end(), 64, 0);
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
        int32_t replyType; // the type of the first frame back, 0 for none
    };
    const Row rows[] = {
        {"announces 16 MB", overCeiling, "over the ceiling of 4096", 0},
        {"stalls mid-frame", stalled, "frame stalled", 0},
        {"says nothing", {}, "idle for 300 ms", 0},
        {"sends a server-to-client type", frameHeader(20104, 0), "server-to-client type 20104", 0},
        {"sends a login that does not decode", garbageLogin, "login could not be decoded", 20103},
    };
    // Counts on across rows, closed connections included: the fifth row expects index 4. Each row
    // waits for its close first, so five connections fit under the limit of 4 per address.
    int32_t index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostileClient client;
        ASSERT_TRUE(client.connect(peer.getPort()));
        ASSERT_TRUE(peer.waitForConnections(index + 1));
        if (!row.bytes.empty()) {
            ASSERT_TRUE(client.send(row.bytes));
        }
        EXPECT_TRUE(client.waitForClose(std::chrono::seconds(5)));
        EXPECT_TRUE(closedWith(index, row.reason));
        if (row.replyType != 0) {
            ASSERT_GE(client.received.size(), 7u);
            // The type is the first two bytes, high byte first: 20103 arrives as 0x4E, 0x87.
            EXPECT_EQ((client.received[0] << 8) | client.received[1], row.replyType);
        }
        ++index;
    }
}

// Connections beyond the limits (per address, in total) are closed at once
// and logged; the ones open already are not touched.
TEST(LocalServerLimitTest, ConnectionsBeyondTheLimitsAreRefused)
{
    struct Row {
        int32_t total;
        int32_t perAddress;
        const char* reason;
    };
    // Each row puts one limit out of the other's reach: 6 and 4 stop at 4 by address, 3 and 10
    // stop at 3 in total.
    const Row rows[] = {
        {6, 4, "refused: 4 connections from this address"},
        {3, 10, "refused: 3 connections open"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        GamePeer peer{TransportSettings()};
        PeerLimits limits;
        limits.maxConnections = row.total;
        limits.maxConnectionsPerAddress = row.perAddress;
        peer.setLimits(limits);
        ASSERT_TRUE(peer.start("127.0.0.1", 0));
        const int32_t allowed = std::min(row.total, row.perAddress);
        std::vector<std::unique_ptr<HostileClient>> clients;
        for (int32_t k = 0; k < allowed; ++k) {
            clients.push_back(std::make_unique<HostileClient>());
            ASSERT_TRUE(clients.back()->connect(peer.getPort()));
        }
        ASSERT_TRUE(peer.waitForConnections(allowed));
        HostileClient extra;
        // Connecting still succeeds for the surplus client; the refusal shows as the close that
        // follows.
        ASSERT_TRUE(extra.connect(peer.getPort()));
        EXPECT_TRUE(extra.waitForClose(std::chrono::seconds(5)));
        EXPECT_TRUE(transport_test::eventually([&] {
            const auto records = peer.closeRecords();
            return std::any_of(records.begin(), records.end(), [&](const PeerCloseRecord& r) {
                // A refused connection gets no index, so its record carries -1, and its address
                // comes without a port.
                return r.connection == -1 && r.reason == row.reason && r.address == "127.0.0.1";
            });
        }));
        EXPECT_EQ(peer.connectionCount(), allowed);
        EXPECT_EQ(peer.openCount(), allowed);
    }
}

// While hostile clients stall, flood and overreach, an honest client's
// exchange goes on undisturbed.
TEST_F(LocalServerFaultTest, OneClientsFaultLeavesAnotherUndisturbed)
{
    Messaging honest(16);
    honest.setMessageFactory(nullptr);
    // RC4 advances its keystream with every byte, so the two encrypters are separate objects
    // starting from the same key and nonce.
    honest.setEncrypters(new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()),
                         new RC4Encrypter(settings.getNetworkKey(), settings.getConnectionNonce()), nullptr);
    honest.connect(String("127.0.0.1"), String(std::to_string(peer.getPort()).c_str()));
    // Waiting here gives the honest client index 0, which makes the staller 1 and the overreaching
    // client 2 in the checks at the end.
    ASSERT_TRUE(transport_test::eventually([&] { return honest.isConnected(); }));

    HostileClient staller;
    ASSERT_TRUE(staller.connect(peer.getPort()));
    // 4000 is under the 4096 ceiling, so the frame is accepted and then stalls with 100 bytes
    // delivered.
    std::vector<uint8_t> stalled = frameHeader(10108, 4000);
    stalled.insert(stalled.end(), 100, 0x22);
    ASSERT_TRUE(staller.send(stalled));
    HostileClient overreach;
    ASSERT_TRUE(overreach.connect(peer.getPort()));
    ASSERT_TRUE(overreach.send(frameHeader(24104, 0)));

    int32_t replies = 0;
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(honest.send(transport_test::rawOf(10108, 0, {})));
        ASSERT_TRUE(transport_test::eventually([&] {
            // Takes ownership of each message polled; a null or a message of another type is
            // dropped and polling goes on.
            std::unique_ptr<RawMessage> reply(honest.nextMessage());
            return reply && reply->getType() == 20108;
        }));
        ++replies;
        // Ten pauses of 30 ms stretch the exchange past the staller's 150 ms limit, while each gap
        // stays well below the 300 ms idle limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(replies, 10);
    EXPECT_TRUE(staller.waitForClose(std::chrono::seconds(5)));
    EXPECT_TRUE(overreach.waitForClose(std::chrono::seconds(5)));
    EXPECT_TRUE(honest.isConnected());
    EXPECT_TRUE(closedWith(1, "frame stalled"));
    EXPECT_TRUE(closedWith(2, "server-to-client type 24104"));
}

} // namespace
