/*
 * Seals and opens payloads under one fixed key and a running nonce that both directions share, so
 * one object should serve one direction, with payloads opened in the order they were sealed.
 */
#include "protocol/transport/PepperEncrypter.h"

#include <cstring>

#include "protocol/transport/Crypto.h"

PepperEncrypter::PepperEncrypter(const uint8_t* key, const uint8_t* nonce)
    : m_key()
    , m_nonce()
{
    std::memcpy(m_key, key, sizeof(m_key));
    std::memcpy(m_nonce, nonce, sizeof(m_nonce));
}

PepperEncrypter::~PepperEncrypter()
{
    // Keys do not outlive the connection in freed memory.
    volatile uint8_t* key = m_key;
    // Writing through volatile keeps the compiler from dropping stores to a dying object.
    for (size_t k = 0; k < sizeof(m_key); ++k)
        key[k] = 0;
}

void PepperEncrypter::advanceNonce()
{
    // Little-endian add of 2 with carry through all 24 bytes.
    uint32_t carry = 2;
    for (size_t k = 0; k < sizeof(m_nonce) && carry != 0; ++k) {
        // Bytes FF 00 become 01 01: 255 + 2 = 257 stores 1 and carries 1.
        uint32_t sum = m_nonce[k] + carry;
        m_nonce[k] = static_cast<uint8_t>(sum);
        carry = sum >> 8;
    }
}

int32_t PepperEncrypter::decrypt(const uint8_t* source, uint8_t* destination, int32_t length)
{
    // Stepped even if opening then fails, so a retry would use a different nonce.
    advanceNonce();
    return Crypto::secretBoxOpen(source, length, destination, m_nonce, m_key);
}

int32_t PepperEncrypter::encrypt(const uint8_t* source, uint8_t* destination, int32_t length)
{
    advanceNonce();
    return Crypto::secretBox(source, length, destination, m_nonce, m_key);
}

int32_t PepperEncrypter::getEncryptionOverhead() const
{
    return Crypto::TAG_BYTES;
}
