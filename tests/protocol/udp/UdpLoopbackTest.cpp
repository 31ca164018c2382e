/*
 * Runs a UdpSocket against a real UDP socket on the loopback interface. The one test walks through
 * an exchange in order: probe, bare reply, the resend that carries the message, and its
 * acknowledgement. The server has to receive before it replies, because receive() stores the
 * client's address and reply() sends to it. Only the server side waits in real time; the client's
 * clock is passed in by hand.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/udp/PosixDatagramPort.h"
#include "protocol/udp/UdpConnection.h"
#include "protocol/udp/UdpMessage.h"
#include "protocol/udp/UdpPacket.h"
#include "protocol/udp/UdpSocket.h"
#include "protocol/udp/UdpSocketMessageListener.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"

namespace {

const uint8_t kLoopbackSessionId[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

class CountingListener : public IUdpSocketMessageListener {
public:
    void onUdpMessage(std::unique_ptr<QuillonMessage>) override { ++received; }
    int received = 0;
};

// A bare server socket on 127.0.0.1 that the test drives by hand.
class LoopbackServer {
public:
    LoopbackServer()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The zeroed port asks the system for any free one, and getsockname() reads back which it
        // chose, so the test needs no fixed port.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(local);
        // If any of these calls fails, port stays 0, which the test checks before it goes on.
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            port = ntohs(local.sin_port);
        timeval wait{2, 0}; // only a safety net: loopback datagrams are queued at once
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }
    ~LoopbackServer()
    {
        if (fd >= 0)
            ::close(fd);
    }
    std::vector<uint8_t> receive()
    {
        // Larger than the 1400-byte probe, so a datagram is not cut and its size can be compared.
        std::vector<uint8_t> buffer(2048);
        socklen_t length = sizeof(client);
        const ssize_t got =
            ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&client), &length);
        // recvfrom() gives -1 on a timeout or an error; the caller then gets an empty vector and
        // fails on its size check.
        buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return buffer;
    }
    void reply(const std::vector<uint8_t>& bytes)
    {
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client), sizeof(client));
    }

    int fd = -1;
    int32_t port = 0;
    sockaddr_in client{};
};

TEST(UdpLoopbackTest, ProbeReplyThenReliableMessageAndAcknowledgement)
{
    LoopbackServer server;
    ASSERT_GT(server.port, 0);
    UdpSocket socket(std::make_unique<PosixDatagramPort>());
    socket.setMessageFactory(std::make_unique<LogicZentharMessageFactory>(true, nullptr));
    ASSERT_TRUE(socket.open(String("127.0.0.1"), server.port, kLoopbackSessionId, 10));

    UdpCheckConnectionMessage check;
    ASSERT_TRUE(socket.sendMessage(check, 0.0F));
    check.destruct();
    // sendMessage() sends at once, so the probe is here before the first update.
    const std::vector<uint8_t> probe = server.receive();
    ASSERT_EQ(1400u, probe.size());
    EXPECT_EQ(0, std::memcmp(probe.data(), kLoopbackSessionId, 10));

    // The server answers with a bare session id; the next resend carries the message.
    server.reply(std::vector<uint8_t>(kLoopbackSessionId, kLoopbackSessionId + 10));
    CountingListener listener;
    // No time passes in this update: it only takes in the reply and ends the probing.
    socket.update(&listener, 0.0F, 0.0F);
    ASSERT_TRUE(socket.getConnection()->hasReceivedAnything());
    // 0.25 seconds exceed the resend interval, so the message that is still unacknowledged now
    // goes out.
    socket.update(&listener, 0.25F, 0.25F);
    const std::vector<uint8_t> datagram = server.receive();
    ASSERT_GT(datagram.size(), 10u);
    LogicZentharMessageFactory factory(true, nullptr);
    UdpPacket packet;
    ASSERT_EQ(UdpRefusal::None,
              packet.decode(datagram.data() + 10, static_cast<int32_t>(datagram.size()) - 10, factory));
    ASSERT_EQ(1u, packet.getMessages().size());
    EXPECT_EQ(UdpCheckConnectionMessage::MESSAGE_TYPE, packet.getMessages()[0]->getType());

    std::vector<uint8_t> ack(kLoopbackSessionId, kLoopbackSessionId + 10);
    ack.push_back(1); // one acknowledgement
    // Acknowledged numbers follow the count as single bytes, hence the cast.
    ack.push_back(static_cast<uint8_t>(packet.getMessages()[0]->getSequence()));
    server.reply(ack);
    // The acknowledgement takes effect when it is read: the send buffer is empty without waiting
    // for another interval.
    socket.update(&listener, 0.0F, 0.25F);
    EXPECT_EQ(0, socket.getConnection()->getSendBuffer().getCount());
    EXPECT_TRUE(socket.isAlive());
    EXPECT_EQ(0, socket.getRefusedCount());
}

} // namespace
