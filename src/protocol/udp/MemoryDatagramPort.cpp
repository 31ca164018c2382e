/*
 * Plays the network with two containers: send appends to one, receive takes the oldest entry from
 * the other.
 */
#include "protocol/udp/MemoryDatagramPort.h"

#include <cstring>
#include <utility>

bool MemoryDatagramPort::open()
{
    ++opens;
    // A forced failure also closes a port that was open.
    m_open = !failOpen;
    return m_open;
}

bool MemoryDatagramPort::send(uint32_t address, uint16_t port, const uint8_t* data, int32_t length)
{
    if (!m_open || failSend)
        return false;
    sent.push_back(Datagram{address, port, std::vector<uint8_t>(data, data + length)});
    return true;
}

int32_t MemoryDatagramPort::receive(uint8_t* buffer, int32_t capacity, uint32_t* address, uint16_t* port)
{
    if (!m_open)
        return -1;
    if (inbox.empty())
        return 0;
    Datagram datagram = std::move(inbox.front());
    inbox.pop_front();
    const auto size = static_cast<int32_t>(datagram.bytes.size());
    // A datagram of 10 bytes with capacity 4 copies 4, returns 10 and loses the rest, as it has
    // already left the queue.
    const int32_t copied = size < capacity ? size : capacity;
    if (copied > 0)
        std::memcpy(buffer, datagram.bytes.data(), static_cast<size_t>(copied));
    *address = datagram.address;
    *port = datagram.port;
    // 0 already means nothing waits, so an empty datagram reports 1.
    return size == 0 ? 1 : size;
}

void MemoryDatagramPort::deliver(uint32_t address, uint16_t port, std::vector<uint8_t> bytes)
{
    inbox.push_back(Datagram{address, port, std::move(bytes)});
}
