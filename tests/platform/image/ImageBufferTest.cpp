/*
 * Checks how f::ImageBuffer turns width, height and format into a pixel allocation, and that a
 * refused size leaves an empty image.
 */
#include "platform/image/ImageBuffer.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct ImageBufferSizeCase {
    int32_t width, height, format;
    bool ok;
    size_t bytes;
};

TEST(ImageBuffer, AllocatesByFormatAndRefusesImpossibleSizes) {
    // 16x8 is 128 pixels, so 512, 384, 256 and 128 bytes mean 4, 3, 2 and 1 bytes per pixel; the
    // unknown format 77 gets 4. A zero side succeeds with no bytes, while a negative one is
    // refused.
    const ImageBufferSizeCase cases[] = {
        {16, 8, 0, true, 512},   {16, 8, 1, true, 384},  {16, 8, 2, true, 512},
        {16, 8, 3, true, 256},   {16, 8, 4, true, 128},  {16, 8, 5, true, 256},
        {16, 8, 77, true, 512},  {0, 8, 0, true, 0},     {-1, 8, 0, false, 0},
        {8, -1, 4, false, 0},    {INT_MAX, INT_MAX, 0, false, 0},
        {16384, 16384, 0, false, 0},  // 1 GiB: past the ceiling
        {8192, 8192, 0, true, size_t(8192) * 8192 * 4},
    };
    for (const auto& c : cases) {
        f::ImageBuffer image;
        image.width = c.width;
        image.height = c.height;
        image.format = c.format;
        EXPECT_EQ(image.allocate(), c.ok) << c.width << "x" << c.height << " format " << c.format;
        EXPECT_EQ(image.byteSize(), c.bytes) << c.width << "x" << c.height << " format " << c.format;
        if (!c.ok) {
            EXPECT_EQ(image.width, 0);
            EXPECT_EQ(image.height, 0);
            EXPECT_TRUE(image.empty());
        }
    }
}

TEST(ImageBuffer, ReallocationReplacesThePixelsZeroed) {
    f::ImageBuffer image;
    image.width = 2;
    image.height = 2;
    ASSERT_TRUE(image.allocate());
    image.pixels[3] = 200;
    // Format 4 shrinks the buffer from 16 bytes to 4. Index 3 still lies inside it, so a leftover
    // 200 would show.
    image.format = 4;
    ASSERT_TRUE(image.allocate());
    ASSERT_EQ(image.byteSize(), 4u);
    for (uint8_t b : image.pixels) EXPECT_EQ(b, 0);
}

}  // namespace
