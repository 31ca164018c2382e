#pragma once

#include "protocol/transport/StreamEncrypter.h"

class String;

// RC4 keyed with the key text followed by the nonce text. As many keystream
// bytes as the key material is long are thrown away first, which hides the
// most biased start of the stream. No overhead; decrypting is encrypting.
class RC4Encrypter : public StreamEncrypter {
public:
    RC4Encrypter(const String& key, const String& nonce);
    // The same from raw key material (the peer and the benchmarks use it).
    RC4Encrypter(const uint8_t* keyMaterial, int32_t length);

    int32_t decrypt(const uint8_t* source, uint8_t* destination, int32_t length) override;
    int32_t encrypt(const uint8_t* source, uint8_t* destination, int32_t length) override;
    int32_t getEncryptionOverhead() const override;

private:
    void schedule(const uint8_t* keyMaterial, int32_t length);

    int32_t m_i;
    int32_t m_j;
    uint8_t m_s[256];
};
