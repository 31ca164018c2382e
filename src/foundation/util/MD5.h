#pragma once

#include <cstdint>

class String;

// MD5 digest (RFC 1321) with lower-case hexadecimal text.
class MD5 {
public:
    MD5();
    // Digest of the text's bytes, finalized.
    explicit MD5(const String& text);

    void update(const uint8_t* bytes, uint32_t length);
    void update(const char* bytes, uint32_t length);
    // Pads, appends the bit count and produces the digest; further calls and updates do nothing.
    void finalize();

    bool isFinalized() const { return m_finalized; }
    // 16 bytes; all zero before finalize.
    const uint8_t* getDigest() const { return m_digest; }
    // 32 lower-case hex digits, or the empty String before finalize.
    String hexdigest() const;

private:
    void init();
    void transform(const uint8_t* block);

    bool m_finalized;
    uint8_t m_buffer[64];
    uint32_t m_count[2]; // bits processed, low word first
    uint32_t m_state[4];
    uint8_t m_digest[16];
};
