#pragma once

#include <cstdint>

// A payload cipher of one direction of the connection. Each instance keeps a
// running state, so both ends must run the same payloads in the same order.
class StreamEncrypter {
public:
    StreamEncrypter() = default;
    virtual ~StreamEncrypter();

    StreamEncrypter(const StreamEncrypter&) = delete;
    StreamEncrypter& operator=(const StreamEncrypter&) = delete;

    // 0 on success; source and destination may be the same buffer. The
    // destination receives length - overhead bytes.
    virtual int32_t decrypt(const uint8_t* source, uint8_t* destination, int32_t length) = 0;
    // 0 on success; the destination must hold length + overhead bytes.
    virtual int32_t encrypt(const uint8_t* source, uint8_t* destination, int32_t length) = 0;
    virtual int32_t getEncryptionOverhead() const = 0;
};
