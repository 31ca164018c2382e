/*
 * Tests decompressInMySQLFormat, whose input is a four-byte length followed by a zlib stream. The
 * helpers build such buffers from generated data, with a prefix that may differ from the true
 * length, and run takes over the output buffer. The cases separate two kinds of failure: input
 * refused up front leaves a null output, while a stream that fails during unpacking still hands
 * over a buffer that the caller must release.
 */
#include "foundation/util/ZlibBuffer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Writes the length lowest byte first: 1500 is 0x5DC and becomes DC 05 00 00. The announced value
// is not checked against the data, so tests can give a wrong or negative one.
std::vector<uint8_t> withPrefix(int32_t announced, const std::vector<uint8_t>& packed)
{
    std::vector<uint8_t> buffer;
    buffer.reserve(4 + packed.size());
    buffer.resize(4);
    uint32_t bits = static_cast<uint32_t>(announced);
    for (int i = 0; i < 4; ++i) {
        buffer[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    buffer.insert(buffer.end(), packed.begin(), packed.end());
    return buffer;
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& data, int level = Z_DEFAULT_COMPRESSION)
{
    // size goes in as the room available and comes back as the bytes written, hence the second
    // resize.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
    packed.resize(size);
    return packed;
}

std::vector<uint8_t> sample(size_t length)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i) {
        // The shift by 5 changes the pattern every 32 bytes, so it does not simply repeat with the
        // period of i * 7.
        data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    }
    return data;
}

struct Result {
    int32_t length;
    std::unique_ptr<uint8_t[]> out;
};

// A negative srcLength stands for the whole vector, so a negative length has to be tested by
// calling the function directly. The unique_ptr releases the output with delete[], also after a
// failed call.
Result run(const std::vector<uint8_t>& src, int32_t srcLength = -1)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(1); // must be overwritten
    int32_t n = srcLength < 0 ? static_cast<int32_t>(src.size()) : srcLength;
    int32_t length = decompressInMySQLFormat(src.data(), n, &out, 1);
    return Result {length, std::unique_ptr<uint8_t[]>(out)};
}

} // namespace

TEST(ZlibBufferTest, RoundTrips)
{
    // Length 0 still needs a real zlib stream behind the prefix, and it gives a non-null buffer.
    for (size_t length : {0u, 1u, 100u, 65536u, 300000u}) {
        std::vector<uint8_t> data = sample(length);
        Result r = run(withPrefix(static_cast<int32_t>(length), deflate(data)));
        ASSERT_EQ(r.length, static_cast<int32_t>(length));
        ASSERT_NE(r.out, nullptr);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), r.out.get()));
    }
}

TEST(ZlibBufferTest, LargerAnnouncedLengthGivesRealLengthAndZeroTail)
{
    std::vector<uint8_t> data = sample(1000);
    Result r = run(withPrefix(1500, deflate(data)));
    ASSERT_EQ(r.length, 1000);
    EXPECT_EQ(std::memcmp(r.out.get(), data.data(), 1000), 0);
    for (int i = 1000; i < 1500; ++i) {
        ASSERT_EQ(r.out[i], 0);
    }
}

TEST(ZlibBufferTest, SmallerAnnouncedLengthFailsButHandsOverPartialBuffer)
{
    std::vector<uint8_t> data = sample(1000);
    Result r = run(withPrefix(600, deflate(data)));
    EXPECT_EQ(r.length, -1);
    ASSERT_NE(r.out, nullptr);
    // Only the first 600 bytes fit, and they must already be in the buffer although the call
    // reports -1.
    EXPECT_EQ(std::memcmp(r.out.get(), data.data(), 600), 0);
}

TEST(ZlibBufferTest, CorruptOrTruncatedStreamFails)
{
    std::vector<uint8_t> data = sample(5000);
    std::vector<uint8_t> src = withPrefix(5000, deflate(data));

    std::vector<uint8_t> corrupt = src;
    // Byte 4 is the first one after the length prefix.
    corrupt[4] ^= 0xFF; // zlib header
    Result a = run(corrupt);
    EXPECT_EQ(a.length, -1);
    EXPECT_NE(a.out, nullptr);

    Result b = run(src, static_cast<int32_t>(src.size() / 2));
    EXPECT_EQ(b.length, -1);

    std::vector<uint8_t> garbage = withPrefix(100, std::vector<uint8_t>(50, 0xAB));
    EXPECT_EQ(run(garbage).length, -1);
}

TEST(ZlibBufferTest, RefusesBeforeAllocating)
{
    const std::vector<uint8_t> packed = deflate(sample(100));
    struct Case {
        std::vector<uint8_t> src;
        int32_t srcLength;
    };
    // Each case must fail with a null output: too few bytes for the prefix, negative source
    // lengths (-1 - 0x7FFFFFFF is INT32_MIN), negative or too large announced lengths, and a
    // prefix with nothing behind it.
    const Case cases[] = {
        {{}, 0},
        {{1, 0, 0}, 3},
        {withPrefix(100, packed), 3},
        {withPrefix(100, packed), -1 - 0x7FFFFFFF},
        {withPrefix(-1, packed), static_cast<int32_t>(packed.size()) + 4},
        {withPrefix(INT32_MIN, packed), static_cast<int32_t>(packed.size()) + 4},
        {withPrefix(kMaxDecompressedLength + 1, std::vector<uint8_t>(100000, 0)), 100004},
        {withPrefix(INT32_MAX, packed), static_cast<int32_t>(packed.size()) + 4},
        // More than deflate could ever expand these bytes to.
        {withPrefix(static_cast<int32_t>(packed.size()) * 1032 + 1, packed), static_cast<int32_t>(packed.size()) + 4},
        {withPrefix(1, {}), 4},
    };
    for (const Case& c : cases) {
        uint8_t* out = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(decompressInMySQLFormat(c.src.data(), c.srcLength, &out, 0), -1);
        EXPECT_EQ(out, nullptr);
    }
    // With no place for the output, the call must return -1 without writing through the pointer.
    EXPECT_EQ(decompressInMySQLFormat(nullptr, 100, nullptr, 0), -1);
    EXPECT_EQ(decompressInMySQLFormat(packed.data(), static_cast<int32_t>(packed.size()), nullptr, 0), -1);
}

TEST(ZlibBufferTest, BestDeflateRatioStillAccepted)
{
    // Zeros at the highest level come close to deflate's expansion limit.
    const size_t length = 8u << 20;
    std::vector<uint8_t> zeros(length, 0);
    Result r = run(withPrefix(static_cast<int32_t>(length), deflate(zeros, 9)));
    ASSERT_EQ(r.length, static_cast<int32_t>(length));
    EXPECT_EQ(r.out[length - 1], 0);
}

TEST(ZlibBufferTest, EmptyPayloadAfterPrefixFails)
{
    Result r = run(withPrefix(0, {}));
    EXPECT_EQ(r.length, -1);
}
