#pragma once

#include <cstdint>
#include <memory>

#include "protocol/udp/UdpRefusal.h"

class DatagramPort;
class IUdpSocketMessageListener;
class LogicMessageFactory;
class QuillonMessage;
class String;
class UdpConnection;

// The battle channel's datagram side: every datagram carries the 10-byte
// session id, then a packet. Polled from the main thread; datagrams travel
// unenciphered, as the server speaks them, so only the announced server
// address and port are listened to.
class UdpSocket {
public:
    static constexpr int32_t DATAGRAM_SIZE = 1400;
    static constexpr int32_t SESSION_ID_SIZE = 10;
    static constexpr int32_t MAX_DATAGRAMS_PER_UPDATE = 10;
    static constexpr float INITIAL_TIMEOUT = 10.0F;

    explicit UdpSocket(std::unique_ptr<DatagramPort> port);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    void setMessageFactory(std::unique_ptr<LogicMessageFactory> factory);
    // host: a dotted IPv4 address (no name lookup). False when the host, the
    // session id (at least 10 bytes) or the socket cannot be had.
    bool open(const String& host, int32_t port, const uint8_t* sessionId, int32_t sessionIdLength);
    bool isAlive() const;
    // Takes a copy of the payload; false when the caller must send it over TCP.
    bool sendMessage(QuillonMessage& message, float now);
    void setTimeout(float seconds) { m_timeout = seconds; }
    void setResendInterval(float seconds);
    // Reads up to ten datagrams, delivers their messages and resends.
    void update(IUdpSocketMessageListener* listener, float dt, float now);
    void close();

    // Datagram staging, used by the connection's flush.
    bool sendPacket(const uint8_t* packet, int32_t length);
    // Before the server's first answer: the session id and 1390 zero bytes.
    bool sendProbe();

    bool isOpen() const;
    UdpConnection* getConnection() { return m_connection.get(); }
    // The last refused datagram's reason, and how many were refused.
    UdpRefusal getLastRefusal() const { return m_lastRefusal; }
    int32_t getRefusedCount() const { return m_refusedCount; }
    float getTimeSinceLastDatagram() const { return m_timeSinceLastDatagram; }

private:
    void refuse(UdpRefusal reason);
    bool sendDatagram(int32_t packetLength);

    std::unique_ptr<DatagramPort> m_port;
    std::unique_ptr<LogicMessageFactory> m_factory;
    std::unique_ptr<UdpConnection> m_connection;
    uint8_t m_datagram[DATAGRAM_SIZE];
    uint8_t m_sessionId[SESSION_ID_SIZE];
    uint32_t m_serverAddress;
    uint16_t m_serverPort;
    float m_timeSinceLastDatagram;
    float m_timeout;
    UdpRefusal m_lastRefusal;
    int32_t m_refusedCount;
};
