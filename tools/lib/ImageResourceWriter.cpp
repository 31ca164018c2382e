/*
 * Converts RGBA pixels into an image resource: a six-byte header, the full-size level in the
 * chosen format and, if asked for, smaller levels down to 1x1. writeImageResource checks the
 * input, then alternates between packing a level and halving it. Halving works on the RGBA copy,
 * so the rounding of the packed formats doesn't build up from level to level.
 */
#include "tools/lib/ImageResourceWriter.h"

#include "engine/gfx/TextureFormat.h"

namespace kv {

namespace {

void imageLevelBytes(const std::vector<uint8_t>& rgba, int32_t w, int32_t h, int32_t format,
                     std::vector<uint8_t>& out) {
    const size_t start = out.size();
    const size_t levelBytes = f::textureByteSize(format, w, h);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        const uint8_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
        switch (format) {
            case 0: out.insert(out.end(), {r, g, b, a}); break;
            case 1: out.insert(out.end(), {r, g, b}); break;
            case 3: {
                // Keeps the top 4 bits of each channel, red highest: 255, 128, 0, 255 becomes
                // 0xF80F, stored as 0F F8.
                const uint16_t v = uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
                out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
                break;
            }
            case 4: out.push_back(a); break;
            case 5: {
                // Green gets 6 bits, red and blue 5; pure red is 0xF800.
                const uint16_t v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
                break;
            }
        }
    }
    // Brings the level to exactly the size textureByteSize gives, filling any shortfall with
    // zeros.
    out.resize(start + levelBytes, 0);
}

std::vector<uint8_t> imageHalve(const std::vector<uint8_t>& rgba, int32_t w, int32_t h, int32_t& nw, int32_t& nh) {
    // A side of 5 becomes 2, leaving its last column or row unsampled, and a side of 1 stays 1.
    nw = w > 1 ? w / 2 : 1;
    nh = h > 1 ? h / 2 : 1;
    std::vector<uint8_t> out(size_t(nw) * size_t(nh) * 4);
    for (int32_t y = 0; y < nh; ++y)
        for (int32_t x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp acts only when a side is 1, where the same pixel is then read
                        // twice.
                        const int32_t sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                        sum += rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(c)];
                    }
                // Adding 2 rounds to the nearest value: a sum of 6 gives 2.
                out[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
            }
    return out;
}

}  // namespace

std::vector<uint8_t> writeImageResource(const uint8_t* rgba, int32_t width, int32_t height, int32_t format,
                                        bool mipmaps, std::string& error) {
    if (!rgba || width < 1 || height < 1 || width > 4096 || height > 4096) {
        error = "image size must be 1-4096 a side";
        return {};
    }
    if (format != 0 && format != 1 && format != 3 && format != 4 && format != 5) {
        error = "format must be 0, 1, 3, 4 or 5";
        return {};
    }
    std::vector<uint8_t> out = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
                                uint8_t(format), uint8_t(mipmaps ? 1 : 0)};
    std::vector<uint8_t> level(rgba, rgba + size_t(width) * size_t(height) * 4);
    int32_t w = width, h = height;
    for (;;) {
        imageLevelBytes(level, w, h, format, out);
        // Tested after writing, so the 1x1 level is included: 4x2 yields 4x2, 2x1 and 1x1.
        if (!mipmaps || (w == 1 && h == 1)) break;
        int32_t nw = 0, nh = 0;
        level = imageHalve(level, w, h, nw, nh);
        w = nw;
        h = nh;
    }
    return out;
}

}  // namespace kv
