/*
 * Owns one IPv4 UDP socket on a local port picked by the system and moves single datagrams through
 * it without blocking. A successful open() must come before send() and receive(), which otherwise
 * refuse; the destructor releases the socket. Callers give and get addresses and ports in host
 * byte order, and the conversion to and from network order happens here.
 */
#include "protocol/udp/PosixDatagramPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

PosixDatagramPort::PosixDatagramPort() : m_descriptor(-1) {}

PosixDatagramPort::~PosixDatagramPort()
{
    close();
}

bool PosixDatagramPort::open()
{
    close();
    m_descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_descriptor < 0)
        return false;
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    const int flags = ::fcntl(m_descriptor, F_GETFL, 0);
    // Any failed step goes through close(), so a failed open() leaves the descriptor at -1 and
    // isOpen() false.
    if (::bind(m_descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 || flags < 0 ||
        ::fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK) != 0) {
        close();
        return false;
    }
    return true;
}

void PosixDatagramPort::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    // Back to -1, so that a second close() does not close a number the system may have reused.
    m_descriptor = -1;
}

bool PosixDatagramPort::send(uint32_t address, uint16_t port, const uint8_t* data, int32_t length)
{
    if (m_descriptor < 0 || length < 0)
        return false;
    sockaddr_in to;
    std::memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    const ssize_t sent = ::sendto(m_descriptor, data, static_cast<size_t>(length), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    return sent == static_cast<ssize_t>(length);
}

// Returns 0 when nothing waits and -1 on an error. The result can exceed capacity: a 2000-byte
// datagram read into 1400 bytes returns 2000, so callers must compare before using the buffer.
int32_t PosixDatagramPort::receive(uint8_t* buffer, int32_t capacity, uint32_t* address, uint16_t* port)
{
    if (m_descriptor < 0)
        return -1;
    sockaddr_in from;
    std::memset(&from, 0, sizeof(from));
    socklen_t fromLength = sizeof(from);
    // MSG_TRUNC gives the datagram's real size, so an oversized one is seen as such.
    const ssize_t got = ::recvfrom(m_descriptor, buffer, static_cast<size_t>(capacity), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    *address = ntohl(from.sin_addr.s_addr);
    *port = ntohs(from.sin_port);
    // An empty datagram is still a datagram: report it as too small, not as "none".
    return got == 0 ? 1 : static_cast<int32_t>(got > 0x7FFFFFFF ? 0x7FFFFFFF : got);
}
