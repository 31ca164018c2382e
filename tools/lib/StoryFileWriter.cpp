/*
 * Encodes a scroll picture, its transparency and its thumbnail into one resource pack, and paints
 * sample pictures to put in it. StoryImages joins the two halves: the painter fills its pixel
 * buffers from an id, and the packer turns those buffers into pack entries. The picture and its
 * transparency share one size and become JPEGs, while the square thumbnail carries its own alpha
 * and becomes a PNG.
 */
#include "tools/lib/StoryFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "engine/gfx/ImageCodec.h"
#include "tools/lib/ResourcePackWriter.h"

namespace kv {

// The buffer must hold width * height * channels bytes with no padding between rows. A null
// pointer, an empty size or a channel count other than 1 and 3 gives an empty result before
// libjpeg is touched.
std::vector<uint8_t> encodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, int32_t quality)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || (channels != 1 && channels != 3)) {
        return {};
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and grows it as needed.
    // jpeg_destroy_compress does not release that memory, hence the std::free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = channels;
    // jpeg_set_defaults picks its settings from the input colour space, so this has to be set
    // first.
    info.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(info.next_scanline) * width * channels);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> buildStoryFile(const StoryImages& images)
{
    f::ResourcePackWriter writer;
    const std::vector<uint8_t> picture = encodeJpeg(images.rgb.data(), images.width, images.height, 3, 88);
    writer.add("/img.jpg", picture.data(), static_cast<uint32_t>(picture.size()), f::ResourcePackWriter::KindStored);
    if (!images.alpha.empty()) {
        const std::vector<uint8_t> alpha = encodeJpeg(images.alpha.data(), images.width, images.height, 1, 90);
        writer.add("/img_alpha.jpg", alpha.data(), static_cast<uint32_t>(alpha.size()),
                   f::ResourcePackWriter::KindStored);
    }
    if (!images.thumbRgba.empty()) {
        const std::string png = f::encodePng(images.thumbRgba.data(), images.thumbSide, images.thumbSide, false);
        writer.add("/img_thumb.png", png.data(), static_cast<uint32_t>(png.size()), f::ResourcePackWriter::KindStored);
    }
    return writer.build();
}

namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Clamped before the cast, because converting an out-of-range float to uint8_t is undefined.
// Fractions are cut off: 77.5 becomes 77.
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// The picture's colour at (u, v) in 0..1 (v down).
Rgb paint(int32_t id, float u, float v)
{
    // Ids 12 apart share their colours, but the sun's place and the hills' waves use the whole id.
    // For id 3 hue is 0.25 and the top of the sky (77.5, 70, 135).
    const float hue = static_cast<float>(id % 12) / 12.0f;
    const Rgb skyTop{40.0f + 150.0f * hue, 70.0f, 150.0f - 60.0f * hue};
    const Rgb skyLow{240.0f, 190.0f - 40.0f * hue, 120.0f + 60.0f * hue};
    Rgb colour = mix(skyTop, skyLow, v);
    // For ids from 0 up the sun's centre stays between u 0.25 and 0.75, the span the thumbnail
    // shows; id 3 gives 0.25 + 0.5 * 0.11 = 0.305.
    const float sunX = 0.25f + 0.5f * std::fmod(0.37f * static_cast<float>(id), 1.0f);
    const float du = (u - sunX) * 2.0f;
    const float dv = v - 0.35f;
    if (du * du + dv * dv < 0.012f) {
        colour = {255.0f, 235.0f, 170.0f};
    }
    // Back to front: each later ridge lies 0.12 lower on average and overwrites the hills behind
    // it wherever the point is below its line.
    for (int32_t layer = 0; layer < 3; ++layer) {
        const float k = static_cast<float>(layer);
        const float ridge = 0.55f + 0.12f * k +
                            0.06f * std::sin(u * (6.0f + k * 3.0f) + static_cast<float>(id) * (1.3f + k)) +
                            0.03f * std::sin(u * 23.0f + k);
        if (v > ridge) {
            const Rgb hill{30.0f + 40.0f * hue + 25.0f * k, 90.0f - 20.0f * k, 60.0f + 50.0f * (1.0f - hue) - 15.0f * k};
            colour = hill;
        }
    }
    return colour;
}

}  // namespace

StoryImages paintStoryImages(int32_t id, int32_t width, int32_t height, int32_t thumbSide)
{
    StoryImages images;
    images.width = width;
    images.height = height;
    images.rgb.resize(static_cast<size_t>(width) * height * 3);
    images.alpha.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            const Rgb c = paint(id, u, v);
            uint8_t* out = &images.rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = byte(c.r);
            out[1] = byte(c.g);
            out[2] = byte(c.b);
            // The painted part fades out towards a wavy border.
            const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v) * 0.5f) +
                               0.006f * std::sin(u * 90.0f + v * 40.0f);
            // A linear ramp, transparent up to an edge distance of 0.02 and opaque from 0.06. At u
            // 0.5, v 0.08 and no wave, edge is 0.04 and the alpha 127.
            images.alpha[static_cast<size_t>(y) * width + x] = byte((edge - 0.02f) * 255.0f / 0.04f);
        }
    }
    images.thumbSide = thumbSide;
    images.thumbRgba.resize(static_cast<size_t>(thumbSide) * thumbSide * 4);
    for (int32_t y = 0; y < thumbSide; ++y) {
        for (int32_t x = 0; x < thumbSide; ++x) {
            // Takes the middle half of the width and the full height, so a picture twice as wide
            // as high keeps its proportions in the square.
            const float u = 0.25f + 0.5f * (static_cast<float>(x) + 0.5f) / static_cast<float>(thumbSide);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(thumbSide);
            const Rgb c = paint(id, u, v);
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(thumbSide) - 0.5f;
            const float dy = v - 0.5f;
            const bool inside = dx * dx + dy * dy < 0.2f;
            uint8_t* out = &images.thumbRgba[(static_cast<size_t>(y) * thumbSide + x) * 4];
            out[0] = byte(c.r);
            out[1] = byte(c.g);
            out[2] = byte(c.b);
            out[3] = inside ? 255 : 0;
        }
    }
    return images;
}

}  // namespace kv
