/*
 * Pins murmurHash2 for raw bytes with a given seed and for C strings hashed with the name seed.
 * Literal cases cover tails of each length, high bytes and null, and a digest covers a thousand
 * generated names. A changed value here means that hashes computed earlier no longer match.
 */
#include "foundation/util/MurmurHash2.h"
#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PacksMurmurHash2, KnownValues)
{
    struct Case {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0u, 0x00000000u},
        {"hello", 0u, 0xe56129cbu},
        {"The quick brown fox jumps over the lazy dog", 0x9747b28cu, 0x1d84d036u},
        // Name hashes (seed 179424691), tails of 0-3 bytes.
        {"", f::NAME_HASH_SEED, 0xd5bb8bf5u},
        {"a", f::NAME_HASH_SEED, 0xeace4982u},
        {"ab", f::NAME_HASH_SEED, 0x7b1989c3u},
        {"abc", f::NAME_HASH_SEED, 0x4081b167u},
        {"abcd", f::NAME_HASH_SEED, 0x4c87fcd1u},
        {"/logic/settings.json", f::NAME_HASH_SEED, 0x5b7b3b14u},
        {"/gen/lang/en.bin", f::NAME_HASH_SEED, 0x76d57899u},
        {"bg_00.png", f::NAME_HASH_SEED, 0xbbac7093u},
        {"TID_NORMAL", f::NAME_HASH_SEED, 0x580af152u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f::murmurHash2(c.text, static_cast<int32_t>(std::strlen(c.text)), c.seed), c.hash) << c.text;
    }
    EXPECT_EQ(f::murmurHash2("TID_NORMAL"), 0x580af152u);
    // A null name hashes like the empty one: the value equals the empty-text case with
    // NAME_HASH_SEED above.
    EXPECT_EQ(f::murmurHash2(static_cast<const char*>(nullptr)), 0xd5bb8bf5u);
}

TEST(PacksMurmurHash2, HighBytesAreUnsigned)
{
    // Bytes above 0x7f in the tail and in whole blocks are read unsigned.
    const unsigned char tail[] = {0xff, 0x80, 0xc3};
    // Five bytes make one whole block of four and a tail of one, so 0x81 goes through the tail
    // path.
    const unsigned char block[] = {0xff, 0xfe, 0xfd, 0xfc, 0x81};
    EXPECT_EQ(f::murmurHash2(tail, 3, f::NAME_HASH_SEED), 0xc68cc646u);
    EXPECT_EQ(f::murmurHash2(block, 5, 0), 0x9068596au);
}

TEST(PacksMurmurHash2, Digest)
{
    Fnv1a32 digest;
    for (int i = 0; i < 1000; ++i) {
        // The cut varies the length from 1 to 8, which reaches each tail size: for i = 123 it
        // keeps 7 characters, "name_12".
        const std::string name = ("name_" + std::to_string(i)).substr(0, static_cast<size_t>(i % 13 + 1));
        const uint32_t hash = f::murmurHash2(name.c_str());
        digest.addInt32(static_cast<int32_t>(hash));
    }
    EXPECT_EQ(digest.value(), 0x2d493e33u);
}

} // namespace
