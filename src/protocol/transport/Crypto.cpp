/*
 * Hands each operation to libsodium after initialising it. Lengths arrive as int32_t, so the box
 * functions refuse negative or too short ones with -1 before the cast to an unsigned type could
 * turn them into huge sizes. Blake2b carries its hash state inside the object: construct it,
 * update it as often as needed, then call final once.
 */
#include "protocol/transport/Crypto.h"

#include <sodium.h>

static_assert(crypto_box_PUBLICKEYBYTES == Crypto::KEY_BYTES && crypto_box_SECRETKEYBYTES == Crypto::KEY_BYTES);
static_assert(crypto_box_NONCEBYTES == Crypto::NONCE_BYTES && crypto_secretbox_NONCEBYTES == Crypto::NONCE_BYTES);
static_assert(crypto_box_MACBYTES == Crypto::TAG_BYTES && crypto_secretbox_MACBYTES == Crypto::TAG_BYTES);
static_assert(crypto_secretbox_KEYBYTES == Crypto::KEY_BYTES);
// The header reserves raw bytes for the hash state without including sodium.h, and the casts in
// Blake2b rely on this size and alignment.
static_assert(sizeof(crypto_generichash_state) <= 384 && alignof(crypto_generichash_state) <= 64);

void Crypto::init()
{
    // Thread-safe and idempotent; picks the fastest implementations.
    static const int ready = sodium_init();
    (void)ready;
}

int32_t Crypto::box(const uint8_t* message, int32_t length, uint8_t* output, const uint8_t* nonce,
                    const uint8_t* publicKey, const uint8_t* secretKey)
{
    init();
    if (length < 0)
        return -1;
    return crypto_box_easy(output, message, static_cast<unsigned long long>(length), nonce, publicKey, secretKey);
}

int32_t Crypto::boxOpen(const uint8_t* box, int32_t length, uint8_t* output, const uint8_t* nonce,
                        const uint8_t* publicKey, const uint8_t* secretKey)
{
    init();
    // A box includes its 16-byte tag, so 15 bytes cannot be one, while exactly 16 open to an empty
    // message.
    if (length < TAG_BYTES)
        return -1;
    return crypto_box_open_easy(output, box, static_cast<unsigned long long>(length), nonce, publicKey, secretKey);
}

int32_t Crypto::secretBox(const uint8_t* message, int32_t length, uint8_t* output, const uint8_t* nonce,
                          const uint8_t* key)
{
    init();
    if (length < 0)
        return -1;
    return crypto_secretbox_easy(output, message, static_cast<unsigned long long>(length), nonce, key);
}

int32_t Crypto::secretBoxOpen(const uint8_t* box, int32_t length, uint8_t* output, const uint8_t* nonce,
                              const uint8_t* key)
{
    init();
    if (length < TAG_BYTES)
        return -1;
    return crypto_secretbox_open_easy(output, box, static_cast<unsigned long long>(length), nonce, key);
}

void Crypto::keyPair(uint8_t* publicKey, uint8_t* secretKey)
{
    init();
    crypto_box_keypair(publicKey, secretKey);
}

void Crypto::publicKeyOf(const uint8_t* secretKey, uint8_t* publicKey)
{
    init();
    // Multiplying the curve's base point by the secret gives the same public key that keyPair
    // stores beside that secret.
    crypto_scalarmult_base(publicKey, secretKey);
}

void Crypto::randomBytes(uint8_t* buffer, int32_t length)
{
    init();
    if (length > 0)
        randombytes_buf(buffer, static_cast<size_t>(length));
}

Crypto::Blake2b::Blake2b(int32_t outputLength)
    : m_outputLength(outputLength)
    , m_state()
{
    init();
    // A null key of length 0 selects unkeyed hashing. The output length is fixed here, and final
    // writes that many bytes.
    crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(m_state), nullptr, 0,
                            static_cast<size_t>(outputLength));
}

Crypto::Blake2b::~Blake2b()
{
    // Unlike a plain memset, sodium_memzero is not optimised away when the object is about to die.
    sodium_memzero(m_state, sizeof(m_state));
}

void Crypto::Blake2b::update(const uint8_t* bytes, int32_t length)
{
    if (length > 0)
        crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(m_state), bytes,
                                  static_cast<unsigned long long>(length));
}

void Crypto::Blake2b::final(uint8_t* output)
{
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(m_state), output,
                             static_cast<size_t>(m_outputLength));
}
