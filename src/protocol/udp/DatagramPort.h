#pragma once

#include <cstdint>

// The battle channel's datagram socket: IPv4, bound to any local address and
// port, never blocking. Addresses and ports are in host byte order.
class DatagramPort {
public:
    virtual ~DatagramPort();

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True when the whole datagram was accepted.
    virtual bool send(uint32_t address, uint16_t port, const uint8_t* data, int32_t length) = 0;
    // Reads one waiting datagram into the buffer and gives its full size
    // (more than the capacity when it was cut short), 0 when none waits, -1
    // on an error.
    virtual int32_t receive(uint8_t* buffer, int32_t capacity, uint32_t* address, uint16_t* port) = 0;
};
