/*
 * Checks the MD5 class against known digests in both ways of using it: one constructor call that
 * hashes a whole text, and a run of update calls closed by finalize. The digest must not depend on
 * how the input was cut, so the same data is fed in pieces of several sizes. The last test fixes
 * the order of calls: the hex text is empty until finalize, and later updates are ignored.
 */
#include "foundation/util/MD5.h"

#include "foundation/text/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string hexOf(const String& text)
{
    return std::string(text.c_str(), static_cast<size_t>(text.getByteLength()));
}

// Needs a piece of at least 1, since the offset grows by it. The last update takes what is left:
// 65 bytes in pieces of 63 give updates of 63 and 2. Empty data makes no update at all.
std::string digestInPieces(const std::string& data, size_t piece)
{
    MD5 md5;
    for (size_t offset = 0; offset < data.size(); offset += piece) {
        size_t n = std::min(piece, data.size() - offset);
        md5.update(data.data() + offset, static_cast<uint32_t>(n));
    }
    md5.finalize();
    return hexOf(md5.hexdigest());
}

} // namespace

TEST(MD5Test, ReferenceVectors)
{
    struct Case {
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"4294967295", "7ba34a7c9344df2acabdb0146b9e15e3"},
    };
    for (const Case& c : cases) {
        // This constructor also finalizes, so the digest is readable without another call.
        MD5 md5 {String(c.text)};
        EXPECT_TRUE(md5.isFinalized());
        EXPECT_EQ(hexOf(md5.hexdigest()), c.hex) << c.text;
        EXPECT_EQ(md5.hexdigest().getCodePointLength(), 32);
    }
}

TEST(MD5Test, MillionA)
{
    // 1000 is 15 * 64 + 40, so most updates start in the middle of a block and the carried-over
    // bytes matter.
    EXPECT_EQ(digestInPieces(std::string(1000000, 'a'), 1000), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(MD5Test, PieceSizesAroundBlockBoundaries)
{
    // Lengths around the padding boundary (55/56) and the block size (63/64/65), NUL bytes included.
    struct Case {
        size_t length;
        const char* hex;
    };
    const Case cases[] = {
        {55u, "c9e512626618c9980ef21a96597af94c"},
        {56u, "ecde7caa08e9f5657c863df107cac60a"},
        {57u, "b17b1a018dd6a4d1edda8aca15f17846"},
        {63u, "2f0301069e1c40af7f6c8f843b1b13f2"},
        {64u, "b6bf87c24b1bc334e2541387a92b981b"},
        {65u, "f168246f08b6134d66bd2a10343fa9f1"},
        {119u, "d5dc3d8264de3aa24dee105910ee27fe"},
        {120u, "bcc139b3848923904860d1eefd6e5923"},
        {128u, "3e85b70ffc8df5c735ecf2a8f14f1bee"},
        {1000u, "2b1e78d5765de9e10495a01412a1cf22"},
    };
    for (const Case& c : cases) {
        std::string data;
        for (size_t i = 0; i < c.length; ++i) {
            // The pattern starts 7, 38, 69. Its first NUL comes at i = 231 (231 * 31 + 7 = 28 *
            // 256), so only the 1000-byte case contains any.
            data.push_back(static_cast<char>((i * 31 + 7) & 0xFF));
        }
        for (size_t piece : {1u, 3u, 63u, 64u, 65u, 1000u}) {
            EXPECT_EQ(digestInPieces(data, piece), c.hex) << c.length << "/" << piece;
        }
    }
}

TEST(MD5Test, NotFinalizedGivesEmptyText)
{
    MD5 md5;
    md5.update("abc", 3);
    EXPECT_FALSE(md5.isFinalized());
    EXPECT_EQ(md5.hexdigest().getByteLength(), 0);
    md5.finalize();
    EXPECT_EQ(hexOf(md5.hexdigest()), "900150983cd24fb0d6963f7d28e17f72");
    // Updates after finalize change nothing.
    md5.update("def", 3);
    md5.finalize();
    EXPECT_EQ(hexOf(md5.hexdigest()), "900150983cd24fb0d6963f7d28e17f72");
}
