#pragma once

#include "protocol/transport/StreamEncrypter.h"

// Authenticated stream cipher installed by the key exchange: each payload is
// a secret box under the session key and a nonce that grows by 2 before every
// call (the two ends start from nonces of different parity, so they never
// share one). A payload that fails to verify ends the connection.
class PepperEncrypter : public StreamEncrypter {
public:
    PepperEncrypter(const uint8_t* key, const uint8_t* nonce); // 32 and 24 bytes, copied
    ~PepperEncrypter() override;

    int32_t decrypt(const uint8_t* source, uint8_t* destination, int32_t length) override;
    int32_t encrypt(const uint8_t* source, uint8_t* destination, int32_t length) override;
    int32_t getEncryptionOverhead() const override;

    const uint8_t* getNonce() const { return m_nonce; }

private:
    void advanceNonce();

    uint8_t m_key[32];
    uint8_t m_nonce[24];
};
