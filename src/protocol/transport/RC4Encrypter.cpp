/*
 * Runs RC4 over payloads with a state that carries on from call to call. Both constructors feed
 * schedule, which shuffles the table from the key bytes and discards the first keystream bytes;
 * encrypt then advances the same state, and decrypt is the same XOR.
 */
#include "protocol/transport/RC4Encrypter.h"

#include <cstddef>
#include <vector>

#include "foundation/text/String.h"

RC4Encrypter::RC4Encrypter(const String& key, const String& nonce)
    : m_i(0)
    , m_j(0)
    , m_s()
{
    std::vector<uint8_t> material;
    material.reserve(static_cast<size_t>(key.getByteLength() + nonce.getByteLength()));
    material.insert(material.end(), key.c_str(), key.c_str() + key.getByteLength());
    material.insert(material.end(), nonce.c_str(), nonce.c_str() + nonce.getByteLength());
    schedule(material.data(), static_cast<int32_t>(material.size()));
}

RC4Encrypter::RC4Encrypter(const uint8_t* keyMaterial, int32_t length)
    : m_i(0)
    , m_j(0)
    , m_s()
{
    schedule(keyMaterial, length);
}

void RC4Encrypter::schedule(const uint8_t* keyMaterial, int32_t length)
{
    for (int32_t k = 0; k < 256; ++k)
        m_s[k] = static_cast<uint8_t>(k);
    // Guards the modulo below: an empty key leaves the table in plain order and drops nothing.
    if (length > 0) {
        int32_t j = 0;
        for (int32_t i = 0; i < 256; ++i) {
            // The key repeats over the 256 steps. If its first byte is 97, step 0 gives j = 97 and
            // swaps entries 0 and 97.
            j = (j + m_s[i] + keyMaterial[i % length]) & 0xFF;
            uint8_t t = m_s[i];
            m_s[i] = m_s[j];
            m_s[j] = t;
        }
    }
    m_i = 0;
    m_j = 0;
    for (int32_t k = 0; k < length; ++k) {
        m_i = (m_i + 1) & 0xFF;
        m_j = (m_j + m_s[m_i]) & 0xFF;
        uint8_t t = m_s[m_i];
        m_s[m_i] = m_s[m_j];
        m_s[m_j] = t;
    }
}

int32_t RC4Encrypter::decrypt(const uint8_t* source, uint8_t* destination, int32_t length)
{
    return encrypt(source, destination, length);
}

int32_t RC4Encrypter::encrypt(const uint8_t* source, uint8_t* destination, int32_t length)
{
    // Locals keep the state in registers across the loop.
    uint32_t i = static_cast<uint32_t>(m_i);
    uint32_t j = static_cast<uint32_t>(m_j);
    uint8_t* s = m_s;
    for (int32_t k = 0; k < length; ++k) {
        i = (i + 1) & 0xFF;
        uint8_t si = s[i];
        j = (j + si) & 0xFF;
        uint8_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        // The sum can reach 510, so the mask wraps it.
        destination[k] = static_cast<uint8_t>(source[k] ^ s[(si + sj) & 0xFF]);
    }
    // Without this, the next payload would reuse the same keystream.
    m_i = static_cast<int32_t>(i);
    m_j = static_cast<int32_t>(j);
    return 0;
}

int32_t RC4Encrypter::getEncryptionOverhead() const
{
    return 0;
}
