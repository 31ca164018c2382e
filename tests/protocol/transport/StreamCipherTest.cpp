/*
 * Tests the two payload ciphers, RC4Encrypter and PepperEncrypter, and the Crypto primitives,
 * against published values and by round trips. Both ciphers carry state from call to call, RC4 its
 * keystream position and Pepper its nonce, so a sender and a receiver need equal starting values
 * and must handle the same data in the same order. A return value of 0 means success wherever one
 * is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/transport/Crypto.h"
#include "protocol/transport/PepperEncrypter.h"
#include "protocol/transport/RC4Encrypter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encrypting zeros yields the keystream itself, because RC4 XORs it onto the input and x ^ 0 = x.
// The call advances the cipher, so a second call returns the bytes that come next.
Bytes keystream(StreamEncrypter& cipher, size_t count)
{
    Bytes zeros(count, 0);
    Bytes out(count, 0);
    EXPECT_EQ(cipher.encrypt(zeros.data(), out.data(), static_cast<int32_t>(count)), 0);
    return out;
}

// Published RC4 vectors with the first n keystream bytes removed, n being the
// length of key plus nonce text.
struct RC4Case {
    const char* key;
    const char* nonce;
    Bytes expected;
};

TEST(RC4EncrypterTest, KeystreamIsPublishedRC4WithoutTheFirstNBytes)
{
    const RC4Case cases[] = {
        // "Key": EB 9F 77 | 81 B7 34 CA 72 A7 19 4A 28
        {"Ke", "y", {0x81, 0xB7, 0x34, 0xCA, 0x72, 0xA7, 0x19, 0x4A, 0x28}},
        {"Key", "", {0x81, 0xB7, 0x34, 0xCA, 0x72, 0xA7, 0x19, 0x4A, 0x28}},
        // "Secret" over "Attack at dawn": 04 D4 6B 05 3C A8 | 7B 59 41 72 30 2A EC 9B
        {"Sec", "ret", {0x7B, 0x59, 0x41, 0x72, 0x30, 0x2A, 0xEC, 0x9B}},
    };
    for (const RC4Case& c : cases) {
        // Key and nonce are joined into one RC4 key and their joint length is skipped: "Sec" +
        // "ret" drops six bytes, so output starts at 7B. Each case needs a new cipher, as the
        // state moves on.
        RC4Encrypter cipher{String(c.key), String(c.nonce)};
        EXPECT_EQ(keystream(cipher, c.expected.size()), c.expected) << c.key << "+" << c.nonce;
        // No overhead means the ciphertext is as long as the plaintext, so a frame's length does
        // not change.
        EXPECT_EQ(cipher.getEncryptionOverhead(), 0);
    }
}

TEST(RC4EncrypterTest, StateCarriesAcrossPayloadsAndAPairRoundTrips)
{
    const String key("abcdefghijkl");
    const String nonce("nonce");
    Bytes plain(1000);
    for (size_t k = 0; k < plain.size(); ++k)
        plain[k] = static_cast<uint8_t>(k * 7 + 3);

    // One call over everything equals the same bytes split into uneven payloads.
    RC4Encrypter whole(key, nonce);
    Bytes once(plain.size());
    whole.encrypt(plain.data(), once.data(), static_cast<int32_t>(plain.size()));

    RC4Encrypter sender(key, nonce);
    RC4Encrypter receiver(key, nonce);
    Bytes pieces(plain);
    size_t offset = 0;
    // The pieces add up to 1000 and are encrypted in place. The empty one must leave the state
    // unmoved, or everything after it would differ from the single call.
    for (size_t size : {0, 1, 7, 250, 742}) {
        sender.encrypt(pieces.data() + offset, pieces.data() + offset, static_cast<int32_t>(size));
        offset += size;
    }
    ASSERT_EQ(offset, plain.size());
    EXPECT_EQ(pieces, once);
    // Guards against a cipher that changes nothing, which would pass the comparisons around it.
    EXPECT_NE(pieces, plain);
    receiver.decrypt(pieces.data(), pieces.data(), static_cast<int32_t>(pieces.size()));
    EXPECT_EQ(pieces, plain);
}

TEST(PepperEncrypterTest, NonceGrowsByTwoWithCarryBeforeEveryCall)
{
    uint8_t key[32] = {};
    uint8_t nonce[24];
    std::memset(nonce, 0xFF, sizeof(nonce));
    PepperEncrypter cipher(key, nonce);
    uint8_t plain[4] = {1, 2, 3, 4};
    // Four bytes of data plus the 16-byte tag.
    uint8_t boxed[20];
    ASSERT_EQ(cipher.encrypt(plain, boxed, 4), 0);
    // The nonce is a 24-byte little-endian number, so the carry runs from byte 0 upwards and out
    // at the top: 2^192 - 1 + 2 leaves 1.
    uint8_t expected[24] = {1};
    EXPECT_EQ(std::memcmp(cipher.getNonce(), expected, 24), 0); // 0xFF..FF + 2 wraps to 1

    uint8_t start[24] = {0x10, 0x20};
    PepperEncrypter counted(key, start);
    for (int call = 0; call < 3; ++call)
        ASSERT_EQ(counted.encrypt(plain, boxed, 4), 0);
    // Three calls add 6 to 0x10, giving 0x16; nothing carries, so the second byte keeps 0x20.
    EXPECT_EQ(counted.getNonce()[0], 0x16);
    EXPECT_EQ(counted.getNonce()[1], 0x20);
}

TEST(PepperEncrypterTest, PairRoundTripsInPlaceAndRejectsTampering)
{
    uint8_t key[32];
    uint8_t nonce[24];
    Crypto::randomBytes(key, 32);
    Crypto::randomBytes(nonce, 24);
    PepperEncrypter sender(key, nonce);
    PepperEncrypter receiver(key, nonce);
    EXPECT_EQ(sender.getEncryptionOverhead(), 16);

    for (int32_t length : {0, 1, 300}) {
        // In-place encryption needs 16 spare bytes behind the data for the tag; even an empty
        // payload grows to 16.
        Bytes buffer(static_cast<size_t>(length) + 16);
        for (int32_t k = 0; k < length; ++k)
            buffer[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
        const Bytes plain(buffer.begin(), buffer.begin() + length);
        ASSERT_EQ(sender.encrypt(buffer.data(), buffer.data(), length), 0);
        // The length passed to decrypt() includes the tag. Both sides step their nonce before each
        // call, so they match only while every encrypt is paired with one decrypt.
        ASSERT_EQ(receiver.decrypt(buffer.data(), buffer.data(), length + 16), 0);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), plain);
    }

    Bytes buffer(8 + 16, 0x5A);
    ASSERT_EQ(sender.encrypt(buffer.data(), buffer.data(), 8), 0);
    // A single flipped bit has to make the whole message fail.
    buffer[20] ^= 0x01;
    EXPECT_NE(receiver.decrypt(buffer.data(), buffer.data(), 24), 0);
    EXPECT_NE(receiver.decrypt(buffer.data(), buffer.data(), 15), 0); // shorter than a tag
}

TEST(CryptoTest, PublicKeyBoxRoundTripsOnlyWithTheRightKeys)
{
    uint8_t alicePublic[32], aliceSecret[32], bobPublic[32], bobSecret[32], derived[32];
    Crypto::keyPair(alicePublic, aliceSecret);
    Crypto::keyPair(bobPublic, bobSecret);
    Crypto::publicKeyOf(bobSecret, derived);
    EXPECT_EQ(std::memcmp(derived, bobPublic, 32), 0);

    uint8_t nonce[24];
    Crypto::randomBytes(nonce, 24);
    const Bytes message = {'h', 'e', 'l', 'l', 'o'};
    Bytes sealed(message.size() + 16);
    // Sealing takes the receiver's public key and the sender's secret key; opening takes the
    // opposite halves, with the same nonce. Five bytes become 5 + 16 = 21.
    ASSERT_EQ(Crypto::box(message.data(), 5, sealed.data(), nonce, bobPublic, aliceSecret), 0);

    Bytes opened(5, 0xEE);
    ASSERT_EQ(Crypto::boxOpen(sealed.data(), 21, opened.data(), nonce, alicePublic, bobSecret), 0);
    EXPECT_EQ(opened, message);

    // A wrong key fails and leaves the output as it was.
    Bytes untouched(5, 0xEE);
    // Bob's public key is given where the sender's, Alice's, belongs, so the tag cannot match.
    EXPECT_NE(Crypto::boxOpen(sealed.data(), 21, untouched.data(), nonce, bobPublic, bobSecret), 0);
    EXPECT_EQ(untouched, Bytes(5, 0xEE));
}

TEST(CryptoTest, Blake2bMatchesThePublishedDigestAndSplitsFreely)
{
    const uint8_t abc[3] = {'a', 'b', 'c'};
    uint8_t digest[64];
    Crypto::Blake2b whole(64);
    whole.update(abc, 3);
    whole.final(digest);
    const uint8_t published[8] = {0xBA, 0x80, 0xA5, 0x3F, 0x98, 0x1C, 0x4D, 0x0D};
    EXPECT_EQ(std::memcmp(digest, published, 8), 0);

    uint8_t a[24], b[24];
    // BLAKE2b mixes the digest length into its start state, so 24 bytes are not a prefix of the
    // 64-byte digest. The split run is therefore compared with another 24-byte run.
    Crypto::Blake2b one(24);
    one.update(abc, 3);
    one.final(a);
    Crypto::Blake2b split(24);
    split.update(abc, 1);
    split.update(abc + 1, 2);
    split.final(b);
    EXPECT_EQ(std::memcmp(a, b, 24), 0);
}

} // namespace
