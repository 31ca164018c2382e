#pragma once

#include <cstdint>

// Thin wrappers over libsodium for the key-exchange handshake and the
// authenticated stream cipher. Boxes are laid out as the 16-byte tag followed
// by the ciphertext. They need no shared scratch memory, so each direction's
// cipher can run on its own thread.
class Crypto {
public:
    static constexpr int32_t KEY_BYTES = 32;
    static constexpr int32_t NONCE_BYTES = 24;
    static constexpr int32_t TAG_BYTES = 16;

    // Public-key box (X25519, XSalsa20, Poly1305): output gets length + 16
    // bytes. 0 on success.
    static int32_t box(const uint8_t* message, int32_t length, uint8_t* output, const uint8_t* nonce,
                       const uint8_t* publicKey, const uint8_t* secretKey);
    // Output gets length - 16 bytes; non-zero when the tag does not verify,
    // leaving the output untouched. Input and output may overlap.
    static int32_t boxOpen(const uint8_t* box, int32_t length, uint8_t* output, const uint8_t* nonce,
                           const uint8_t* publicKey, const uint8_t* secretKey);
    // Secret-key box (XSalsa20, Poly1305); in place is allowed.
    static int32_t secretBox(const uint8_t* message, int32_t length, uint8_t* output, const uint8_t* nonce,
                             const uint8_t* key);
    static int32_t secretBoxOpen(const uint8_t* box, int32_t length, uint8_t* output, const uint8_t* nonce,
                                 const uint8_t* key);
    static void keyPair(uint8_t* publicKey, uint8_t* secretKey);
    // The X25519 public key of a secret key (the game peer derives its key
    // pair from a configured secret).
    static void publicKeyOf(const uint8_t* secretKey, uint8_t* publicKey);
    static void randomBytes(uint8_t* buffer, int32_t length);

    // Unkeyed BLAKE2b with an output length of 16 to 64 bytes.
    class Blake2b {
    public:
        explicit Blake2b(int32_t outputLength);
        ~Blake2b();

        Blake2b(const Blake2b&) = delete;
        Blake2b& operator=(const Blake2b&) = delete;

        void update(const uint8_t* bytes, int32_t length);
        void final(uint8_t* output);

    private:
        int32_t m_outputLength;
        alignas(64) unsigned char m_state[384];
    };

private:
    static void init();
};
