/*
 * Implements the datagram port without a network, with public members through which a test feeds,
 * inspects and fails it.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "protocol/udp/DatagramPort.h"

// Datagrams kept in memory: tests queue what "arrives" and read what was sent.
class MemoryDatagramPort : public DatagramPort {
public:
    struct Datagram {
        uint32_t address;
        uint16_t port;
        std::vector<uint8_t> bytes;
    };

    bool open() override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool send(uint32_t address, uint16_t port, const uint8_t* data, int32_t length) override;
    int32_t receive(uint8_t* buffer, int32_t capacity, uint32_t* address, uint16_t* port) override;

    void deliver(uint32_t address, uint16_t port, std::vector<uint8_t> bytes);

    // Oldest first. Closing the port keeps what is queued, and deliver works while it is closed.
    std::deque<Datagram> inbox;
    std::vector<Datagram> sent;
    bool failOpen = false;
    // While set, send returns false and records nothing.
    bool failSend = false;
    // Counts attempts, including those that failOpen makes fail.
    int32_t opens = 0;

private:
    bool m_open = false;
};
