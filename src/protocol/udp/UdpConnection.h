#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/udp/UdpReceiveBuffer.h"
#include "protocol/udp/UdpSendBuffer.h"

class IUdpSocketMessageListener;
class QuillonMessage;
class UdpPacket;
class UdpSocket;

// The reliability layer: numbers what is sent, resends it until it is
// acknowledged, acknowledges what arrives and delivers it in order.
class UdpConnection {
public:
    static constexpr float DEFAULT_RESEND_INTERVAL = 0.2F;

    explicit UdpConnection(UdpSocket& socket);
    ~UdpConnection();
    UdpConnection(const UdpConnection&) = delete;
    UdpConnection& operator=(const UdpConnection&) = delete;

    // Buffers the message's payload (encoding it first when it has none yet)
    // and flushes. False when it cannot go this way (too many unacknowledged
    // messages, a payload no packet can hold, or the datagram did not leave):
    // the caller sends it over TCP. A buffered message is resent all the same.
    bool sendMessage(QuillonMessage& message, float now);
    // Sends the acknowledgements and every unacknowledged message; before the
    // server has answered, a probe instead. True when the datagram went out.
    bool flush();
    // Delivers the packet's messages (decoded) to the listener, or drops them
    // without one. Returns how many payloads did not decode.
    int32_t receivePacket(UdpPacket& packet, IUdpSocketMessageListener* listener, float now);
    void update(float dt);

    void setResendInterval(float seconds) { m_resendInterval = seconds; }
    bool hasReceivedAnything() const { return m_receivedAnything; }
    const UdpSendBuffer& getSendBuffer() const { return m_sendBuffer; }
    const UdpReceiveBuffer& getReceiveBuffer() const { return m_receiveBuffer; }

private:
    UdpSocket& m_socket;
    UdpReceiveBuffer m_receiveBuffer;
    UdpSendBuffer m_sendBuffer;
    std::vector<uint8_t> m_acksToSend;
    float m_timeSinceFlush;
    float m_resendInterval;
    bool m_receivedAnything;
};
