/*
 * Computes the MD5 digest of bytes fed in pieces of any size. update counts the bits, gathers
 * bytes in m_buffer and passes each full 64-byte block to transform, which folds it into m_state.
 * finalize sends padding and length through the same update and then writes m_digest, which
 * hexdigest turns into text. After finalize, updates are ignored until init runs again.
 */
#include "foundation/util/MD5.h"

#include "foundation/text/String.h"

#include <cstring>

namespace {

// floor(2^32 * |sin(i)|) for i = 1 .. 64.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee,
    0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa,
    0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05,
    0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039,
    0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr int kRotate[4][4] = {
    {7, 12, 17, 22},
    {5, 9, 14, 20},
    {4, 11, 16, 23},
    {6, 10, 15, 21},
};

inline uint32_t rotl(uint32_t v, int n)
{
    // n must lie in 1 to 31, since a shift by 32 is undefined; kRotate holds 4 to 23.
    return (v << n) | (v >> (32 - n));
}

inline uint32_t loadLE(const uint8_t* p)
{
    // Building the word from bytes gives the same result on any host byte order and needs no
    // alignment.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void storeLE(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

MD5::MD5()
{
    init();
}

MD5::MD5(const String& text)
{
    init();
    update(text.c_str(), static_cast<uint32_t>(text.getByteLength()));
    finalize();
}

void MD5::init()
{
    m_finalized = false;
    std::memset(m_buffer, 0, sizeof(m_buffer));
    m_count[0] = 0;
    m_count[1] = 0;
    // These four start values are fixed by MD5; changing one changes the digests.
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    std::memset(m_digest, 0, sizeof(m_digest));
}

void MD5::transform(const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = loadLE(block + 4 * i);
    }
    uint32_t a = m_state[0];
    uint32_t b = m_state[1];
    uint32_t c = m_state[2];
    uint32_t d = m_state[3];
    // One step: a = b + ((a + f + word + sine) <<< r), then the four words rotate roles.
    auto step = [&](uint32_t f, int i, int word, int r) {
        // The sums are meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
        uint32_t next = b + rotl(a + f + x[word] + kSine[i], r);
        a = d;
        d = c;
        c = b;
        b = next;
    };
    for (int i = 0; i < 16; ++i) {
        step((b & c) | (~b & d), i, i, kRotate[0][i & 3]);
    }
    // From here each round visits the sixteen words in another order: this one takes 1, 6, 11, 0,
    // the next 5, 8, 11, 14 and the last 0, 7, 14, 5.
    for (int i = 16; i < 32; ++i) {
        step((b & d) | (c & ~d), i, (1 + 5 * i) & 15, kRotate[1][i & 3]);
    }
    for (int i = 32; i < 48; ++i) {
        step(b ^ c ^ d, i, (5 + 3 * i) & 15, kRotate[2][i & 3]);
    }
    for (int i = 48; i < 64; ++i) {
        step(c ^ (b | ~d), i, (7 * i) & 15, kRotate[3][i & 3]);
    }
    // The block's result is added to the previous state, not stored over it, which chains the
    // blocks together.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const uint8_t* bytes, uint32_t length)
{
    if (m_finalized || length == 0) {
        return;
    }
    // Bytes waiting in m_buffer, 0 to 63, derived from the bit count instead of kept in a field of
    // its own.
    uint32_t used = (m_count[0] >> 3) & 63;
    uint32_t bitsLow = m_count[0] + (length << 3);
    // A sum smaller than before means the low word wrapped, so one is carried into the high word.
    if (bitsLow < m_count[0]) {
        ++m_count[1];
    }
    m_count[0] = bitsLow;
    // These are the top three bits of length that the shift by 3 pushed out of the low word.
    m_count[1] += length >> 29;

    uint32_t offset = 0;
    uint32_t room = 64 - used;
    // With 60 bytes waiting and 100 new ones, 4 complete the buffer, 64 are hashed straight from
    // the input and 32 are kept.
    if (length >= room) {
        std::memcpy(m_buffer + used, bytes, room);
        transform(m_buffer);
        offset = room;
        for (; offset + 64 <= length; offset += 64) {
            transform(bytes + offset);
        }
        used = 0;
    }
    std::memcpy(m_buffer + used, bytes + offset, length - offset);
}

void MD5::update(const char* bytes, uint32_t length)
{
    update(reinterpret_cast<const uint8_t*>(bytes), length);
}

void MD5::finalize()
{
    if (m_finalized) {
        return;
    }
    // The count is saved before padding, because update counts the padding bytes too.
    uint8_t bits[8];
    storeLE(bits, m_count[0]);
    storeLE(bits + 4, m_count[1]);

    // 0x80 then zeros up to 56 bytes mod 64, then the 64-bit bit count.
    static const uint8_t padding[64] = {0x80};
    uint32_t used = (m_count[0] >> 3) & 63;
    // The result is 1 to 64: 3 waiting bytes need 53, while 60 need 60 and spill into another
    // block.
    uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    update(padding, padLength);
    // These 8 bytes fill the last block exactly, so transform runs and m_state is complete.
    update(bits, 8);

    for (int i = 0; i < 4; ++i) {
        storeLE(m_digest + 4 * i, m_state[i]);
    }
    std::memset(m_buffer, 0, sizeof(m_buffer));
    // Set last, because update would otherwise refuse the padding and the length.
    m_finalized = true;
}

String MD5::hexdigest() const
{
    if (!m_finalized) {
        return String();
    }
    static const char digits[] = "0123456789abcdef";
    char text[33];
    for (int i = 0; i < 16; ++i) {
        // The high half of each byte comes first, so 0xd4 is written as "d4".
        text[2 * i] = digits[m_digest[i] >> 4];
        text[2 * i + 1] = digits[m_digest[i] & 15];
    }
    text[32] = '\0';
    return String(text, 32, 32);
}
