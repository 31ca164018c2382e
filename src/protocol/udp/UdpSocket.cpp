/*
 * Runs the datagram channel to one server: it owns the port, the session id and the connection,
 * and filters what arrives before the connection sees it. A message factory must be set before
 * open(). update() then drains the port, passes good packets on and lets the connection resend.
 * Sending and receiving share m_datagram, so its contents last only until the next send or
 * receive.
 */
#include "protocol/udp/UdpSocket.h"

#include <cstring>
#include <utility>

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "protocol/udp/DatagramPort.h"
#include "protocol/udp/UdpConnection.h"
#include "protocol/udp/UdpPacket.h"
#include "protocol/wire/base/LogicMessageFactory.h"

namespace {

// a.b.c.d with four decimal parts of 0-255; false for anything else.
bool parseUdpSocketHost(const String& host, uint32_t* address)
{
    const char* text = host.c_str();
    uint32_t result = 0;
    for (int32_t part = 0; part < 4; ++part) {
        if (*text < '0' || *text > '9')
            return false;
        uint32_t value = 0;
        int32_t digits = 0;
        while (*text >= '0' && *text <= '9') {
            value = value * 10 + static_cast<uint32_t>(*text - '0');
            // At most three digits, so "0001" is refused although its value is small.
            if (++digits > 3 || value > 255)
                return false;
            ++text;
        }
        result = (result << 8) | value;
        if (part < 3 && *text++ != '.')
            return false;
    }
    if (*text != '\0')
        return false;
    *address = result;
    return true;
}

} // namespace

// The port must not be null; isOpen() and close() use it unchecked.
UdpSocket::UdpSocket(std::unique_ptr<DatagramPort> port)
    : m_port(std::move(port)), m_datagram{}, m_sessionId{}, m_serverAddress(0), m_serverPort(0),
      m_timeSinceLastDatagram(0.0F), m_timeout(INITIAL_TIMEOUT), m_lastRefusal(UdpRefusal::None), m_refusedCount(0)
{
}

UdpSocket::~UdpSocket()
{
    close();
    if (m_factory != nullptr)
        m_factory->destruct();
}

void UdpSocket::setMessageFactory(std::unique_ptr<LogicMessageFactory> factory)
{
    m_factory = std::move(factory);
}

bool UdpSocket::open(const String& host, int32_t port, const uint8_t* sessionId, int32_t sessionIdLength)
{
    close();
    uint32_t address = 0;
    // The port is opened last, so bad arguments never create a socket.
    if (m_factory == nullptr || port <= 0 || port > 65535 || sessionId == nullptr ||
        sessionIdLength < SESSION_ID_SIZE || !parseUdpSocketHost(host, &address) || !m_port->open()) {
        close();
        return false;
    }
    m_serverAddress = address;
    m_serverPort = static_cast<uint16_t>(port);
    std::memcpy(m_sessionId, sessionId, SESSION_ID_SIZE);
    m_timeSinceLastDatagram = 0.0F;
    // Created last, since isOpen() turns true with it.
    m_connection = std::make_unique<UdpConnection>(*this);
    return true;
}

bool UdpSocket::isOpen() const
{
    return m_port->isOpen() && m_connection != nullptr;
}

bool UdpSocket::isAlive() const
{
    return isOpen() && m_timeSinceLastDatagram < m_timeout;
}

bool UdpSocket::sendMessage(QuillonMessage& message, float now)
{
    return isOpen() && m_connection->sendMessage(message, now);
}

void UdpSocket::setResendInterval(float seconds)
{
    if (m_connection != nullptr)
        m_connection->setResendInterval(seconds);
}

// Records and logs the reason but does not close; the caller decides whether to skip the datagram
// or end the channel.
void UdpSocket::refuse(UdpRefusal reason)
{
    m_lastRefusal = reason;
    ++m_refusedCount;
    Debugger::warning(describeUdpRefusal(reason));
}

void UdpSocket::update(IUdpSocketMessageListener* listener, float dt, float now)
{
    if (!isOpen())
        return;
    // Added before reading, so a good datagram in this call sets the idle time back to 0.
    m_timeSinceLastDatagram += dt;
    // The limit bounds the work of one call; datagrams left over wait for the next one.
    for (int32_t i = 0; i < MAX_DATAGRAMS_PER_UPDATE; ++i) {
        uint32_t address = 0;
        uint16_t port = 0;
        const int32_t size = m_port->receive(m_datagram, DATAGRAM_SIZE, &address, &port);
        if (size <= 0)
            break;
        // A datagram of exactly the session id's size passes and decodes as an empty packet.
        if (size <= SESSION_ID_SIZE - 1) {
            refuse(UdpRefusal::TooSmall);
            continue;
        }
        if (size >= DATAGRAM_SIZE) {
            refuse(UdpRefusal::TooBig);
            continue;
        }
        // Anybody can send us datagrams; only the server's count, and they
        // never move the channel elsewhere.
        if (address != m_serverAddress || port != m_serverPort) {
            refuse(UdpRefusal::WrongSource);
            continue;
        }
        // The source is compared first because a mismatch here closes the channel, while a
        // datagram from elsewhere is just skipped.
        if (std::memcmp(m_datagram, m_sessionId, SESSION_ID_SIZE) != 0) {
            refuse(UdpRefusal::SessionIdMismatch);
            close();
            return;
        }
        // Decoding copies acknowledgements and payloads out of m_datagram, which the flush inside
        // receivePacket() overwrites.
        UdpPacket packet;
        const UdpRefusal decoded = packet.decode(m_datagram + SESSION_ID_SIZE, size - SESSION_ID_SIZE, *m_factory);
        if (decoded != UdpRefusal::None) {
            refuse(decoded);
            close();
            return;
        }
        m_timeSinceLastDatagram = 0.0F;
        if (m_connection->receivePacket(packet, listener, now) > 0)
            refuse(UdpRefusal::BadPayload);
        // After such a close m_connection is null, so neither the loop nor the update below may go
        // on.
        if (!isOpen())
            return; // a listener closed the channel
    }
    // Runs after reading, so entries acknowledged just now are not resent.
    m_connection->update(dt);
}

// The packet bytes must already stand behind the session id's place. The id is copied each time
// because receiving overwrites the buffer.
bool UdpSocket::sendDatagram(int32_t packetLength)
{
    std::memcpy(m_datagram, m_sessionId, SESSION_ID_SIZE);
    return m_port->send(m_serverAddress, m_serverPort, m_datagram, SESSION_ID_SIZE + packetLength);
}

bool UdpSocket::sendPacket(const uint8_t* packet, int32_t length)
{
    if (!isOpen() || length < 0 || length > DATAGRAM_SIZE - SESSION_ID_SIZE)
        return false;
    if (length > 0)
        std::memcpy(m_datagram + SESSION_ID_SIZE, packet, static_cast<size_t>(length));
    return sendDatagram(length);
}

bool UdpSocket::sendProbe()
{
    if (!isOpen())
        return false;
    // Zeros fill the rest of the buffer, so a probe has the full datagram size and carries no
    // leftovers of earlier traffic.
    std::memset(m_datagram + SESSION_ID_SIZE, 0, DATAGRAM_SIZE - SESSION_ID_SIZE);
    return sendDatagram(DATAGRAM_SIZE - SESSION_ID_SIZE);
}

void UdpSocket::close()
{
    // Read before the reset below makes isOpen() false; closing a closed socket logs nothing.
    const bool wasOpen = isOpen();
    // Unacknowledged messages and those waiting for a gap to fill are dropped with the connection.
    m_connection.reset();
    m_port->close();
    m_serverAddress = 0;
    m_serverPort = 0;
    std::memset(m_sessionId, 0, sizeof(m_sessionId));
    if (wasOpen)
        Debugger::warning("Closing UDP socket");
}
