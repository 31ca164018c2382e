#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/udp/UdpReceiveBuffer.h"
#include "protocol/udp/UdpSendBuffer.h"

class LogicMessageFactory;
class QuillonMessage;

// The peer's side of the battle datagram channel on loopback: it learns the
// client's address from the first datagram with the right session id,
// answers probes, acknowledges and delivers in order what arrives, and
// resends its own messages every 0.2 s until they are acknowledged. The test
// drives it (no thread of its own).
class PeerUdp {
public:
    static constexpr int32_t SESSION_ID_SIZE = 10;
    static constexpr int32_t PROBE_SIZE = 1400;
    static constexpr float RESEND_SECONDS = 0.2f;

    PeerUdp();
    ~PeerUdp();
    PeerUdp(const PeerUdp&) = delete;
    PeerUdp& operator=(const PeerUdp&) = delete;

    // Binds 127.0.0.1 on a free port.
    bool open();
    void close();
    int32_t getPort() const { return m_port; }
    const std::vector<uint8_t>& getSessionId() const { return m_sessionId; }
    bool hasClient() const { return m_clientPort != 0; }

    // Reads what waits, answers and resends; dt moves the resend timer.
    void update(float dt);
    // Sends a reliable message (kept until acknowledged).
    bool send(QuillonMessage& message);
    // Decoded messages in order (the caller owns them).
    std::vector<std::unique_ptr<QuillonMessage>> takeReceived();
    // Stops answering (a server that went quiet); datagrams are still read.
    void setSilent(bool silent) { m_silent = silent; }

    int32_t getProbesAnswered() const { return m_probes; }
    int32_t getDatagramsSent() const { return m_datagramsSent; }
    int32_t getRefused() const { return m_refused; }
    int32_t getUnacknowledged() const { return m_sendBuffer.getCount(); }

private:
    void flush();
    void onDatagram(const uint8_t* bytes, int32_t length);

    int m_descriptor;
    int32_t m_port;
    uint32_t m_clientAddress;
    uint16_t m_clientPort;
    std::vector<uint8_t> m_sessionId;
    std::unique_ptr<LogicMessageFactory> m_factory;
    UdpSendBuffer m_sendBuffer;
    UdpReceiveBuffer m_receiveBuffer;
    std::vector<uint8_t> m_acksToSend;
    std::vector<std::unique_ptr<QuillonMessage>> m_received;
    float m_clock;
    float m_sinceFlush;
    bool m_silent;
    int32_t m_probes;
    int32_t m_datagramsSent;
    int32_t m_refused;
};
