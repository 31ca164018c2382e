/*
 * Declares the POSIX form of DatagramPort; copying is deleted because two owners would close the
 * same descriptor.
 */
#pragma once

#include "protocol/udp/DatagramPort.h"

// A non-blocking IPv4 UDP socket.
class PosixDatagramPort : public DatagramPort {
public:
    PosixDatagramPort();
    ~PosixDatagramPort() override;
    PosixDatagramPort(const PosixDatagramPort&) = delete;
    PosixDatagramPort& operator=(const PosixDatagramPort&) = delete;

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_descriptor >= 0; }
    bool send(uint32_t address, uint16_t port, const uint8_t* data, int32_t length) override;
    int32_t receive(uint8_t* buffer, int32_t capacity, uint32_t* address, uint16_t* port) override;

private:
    // -1 while closed; a valid descriptor is 0 or more.
    int m_descriptor;
};
