/*
 * Checks when battle messages travel over the UDP channel and when they fall back to TCP. The
 * fixture hands the sync a factory for in-memory ports, so UDP traffic is read from port->sent,
 * while the inherited sent list shows what went by TCP. Each test opens a channel through
 * announce(), then sends sector-state requests or forces a failure and looks at both sides.
 */
#include "protocol/session/TurnSyncTestSupport.h"

#include "protocol/udp/MemoryDatagramPort.h"
#include "protocol/udp/UdpSocket.h"
#include "protocol/wire/session/RequestSectorStateMessage.h"
#include "protocol/wire/udp/UdpConnectionInfoMessage.h"

namespace {

using turn_test::TurnSyncFixture;

class TurnSyncUdpTest : public TurnSyncFixture {
protected:
    void SetUp() override
    {
        TurnSyncFixture::SetUp();
        enterBattle();
        sync.setPortFactory([this] {
            auto made = std::make_unique<MemoryDatagramPort>();
            // The flag is copied when a port is made, so it must be set before the announce() it
            // is meant to affect.
            made->failOpen = failOpen;
            // Only an observer: ownership leaves with the returned unique_ptr, so port must not be
            // read once the sync has dropped its channel.
            port = made.get();
            return made;
        });
    }

    void announce(const char* host, int32_t sessionIdLength = 10)
    {
        UdpConnectionInfoMessage info;
        info.setServerPort(9400);
        if (host != nullptr)
            info.setServerHost(std::make_unique<String>(host));
        info.setSessionId(std::vector<uint8_t>(static_cast<size_t>(sessionIdLength), 0x5a));
        info.setNonce(String("nonce"));
        sync.onUdpConnectionInfo(info);
        info.destruct();
    }

    MemoryDatagramPort* port = nullptr;
    bool failOpen = false;
};

TEST_F(TurnSyncUdpTest, BattleMessagesTakeTheChannelWhileItLivesThenTcp)
{
    announce("127.0.0.1");
    ASSERT_NE(sync.getUdpSocket(), nullptr);
    ASSERT_EQ(port->sent.size(), 1u);
    EXPECT_EQ(port->sent[0].bytes.size(), 1400u); // a probe until the server answers
    EXPECT_EQ(port->sent[0].port, 9400);

    EXPECT_TRUE(sync.requestSectorState(5));
    EXPECT_EQ(port->sent.size(), 2u);
    EXPECT_TRUE(sent.empty());
    // Unanswered messages go out again every 0.2 s.
    sync.updateUdp(0.1f);
    EXPECT_EQ(port->sent.size(), 2u);
    // 0.1 + 0.15 = 0.25 s is past the 0.2 s interval, so a third datagram goes out.
    sync.updateUdp(0.15f);
    EXPECT_EQ(port->sent.size(), 3u);

    // Two seconds without a datagram: the channel is given up, TCP takes over.
    sync.updateUdp(1.8f);
    // The clock has reached 2.05 s with no datagram received, so this request finds the time limit
    // passed.
    EXPECT_TRUE(sync.requestSectorState(6));
    EXPECT_EQ(sync.getUdpSocket(), nullptr);
    ASSERT_EQ(sentOfType(RequestSectorStateMessage::MESSAGE_TYPE).size(), 1u);
    EXPECT_EQ(turn_test::decodeSent<RequestSectorStateMessage>(sent[0])->getTick(), 6);
}

TEST_F(TurnSyncUdpTest, FromTheHundredAndTwentyEighthUnansweredMessageTcpTakesOver)
{
    announce("127.0.0.1");
    for (int32_t i = 0; i < 127; ++i) // the check message is the first outstanding one
        ASSERT_TRUE(sync.requestSectorState(i));
    EXPECT_TRUE(sent.empty());
    // The check message and ticks 0 to 126 make 128 outstanding messages; tick 127 finds that
    // window full and goes by TCP.
    EXPECT_TRUE(sync.requestSectorState(127));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(turn_test::decodeSent<RequestSectorStateMessage>(sent[0])->getTick(), 127);
    EXPECT_NE(sync.getUdpSocket(), nullptr); // the channel itself stays
}

TEST_F(TurnSyncUdpTest, ChannelSetUpFailuresLeaveTcp)
{
    struct Row {
        const char* host;
        int32_t sessionIdLength;
        bool failOpen;
        const char* report;
    };
    for (const Row& row : {Row{nullptr, 10, false, "UDP Server Host Missing"},
                           Row{"battle.invalid", 10, false, "Failed to open UDP socket"},
                           Row{"127.0.0.1", 4, false, "Failed to open UDP socket"},
                           Row{"127.0.0.1", 10, true, "Failed to open UDP socket"}}) {
        // Opening a working channel first shows that a failed announcement also drops the old
        // channel, not just that no new one appears.
        announce("127.0.0.1");
        ASSERT_NE(sync.getUdpSocket(), nullptr);
        failOpen = row.failOpen;
        log.lines.clear();
        announce(row.host, row.sessionIdLength);
        EXPECT_EQ(sync.getUdpSocket(), nullptr) << row.report;
        EXPECT_EQ(log.count(row.report), 1) << row.report;
        failOpen = false;
    }
    EXPECT_TRUE(sync.requestSectorState(1));
    EXPECT_EQ(sent.size(), 1u);
}

} // namespace
