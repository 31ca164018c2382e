#pragma once

// Drawing helpers of the graphics tests: a quad of every attribute the
// engine shaders read, drawn in pixel coordinates of a target.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/Shader.h"
#include "platform/image/ImageBuffer.h"

namespace gfxtest {

// Format 0x2F: position, texture coordinate, normal, bone weights, colour.
struct FullVertex {
    float position[3];
    float uv[2];
    float normal[3];
    float weights[4];
    uint8_t color[4];
};
static_assert(sizeof(FullVertex) == 52);
constexpr uint8_t kFullFormat = 0x2F;

struct QuadStyle {
    float normal[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};  // per corner
    uint8_t color[4][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    float weights[4] = {1, 0, 0, 0};  // bone 0 only
};

// The pixel-space projection of a target (origin top left, y down).
inline f::Matrix4 pixelProjection(float width, float height) {
    return f::orthographicMatrix(0, width, height, 0, -10, 10);
}

inline f::Matrix4 translation(float x, float y) {
    f::Matrix4 m = f::Matrix4::identity();
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

// A quad of w x h centred on the model origin; texture coordinate (0, 0) at
// its bottom left and (1, 1) at its top right, corners in the order
// bottom-left, bottom-right, top-right, top-left.
inline std::vector<FullVertex> quadVertices(float w, float h, const QuadStyle& style = {}) {
    const float xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
    const float ys[4] = {h / 2, h / 2, -h / 2, -h / 2};  // y down
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    std::vector<FullVertex> out(4);
    for (int i = 0; i < 4; ++i) {
        FullVertex& v = out[static_cast<size_t>(i)];
        v = FullVertex{{xs[i], ys[i], 0}, {us[i], vs[i]}, {style.normal[i][0], style.normal[i][1], style.normal[i][2]},
                       {style.weights[0], style.weights[1], style.weights[2], style.weights[3]},
                       {style.color[i][0], style.color[i][1], style.color[i][2], style.color[i][3]}};
    }
    return out;
}

// Draws client-memory triangles of FullVertex through the current platform.
inline void drawFullVertices(const std::vector<FullVertex>& vertices, const std::vector<uint16_t>& indices) {
    f::MeshDataHW mesh(sizeof(FullVertex), kFullFormat);
    f::GfxPlatform::current()->drawTrianglesClient(&mesh, vertices.data(), static_cast<int32_t>(vertices.size()),
                                                   indices.data(), static_cast<int32_t>(indices.size()));
}

inline void drawQuad(float w, float h, const QuadStyle& style = {}) {
    drawFullVertices(quadVertices(w, h, style), {0, 1, 2, 0, 2, 3});
}

// An RGBA texture of w x h whose texel (x, y) is fill(x, y).
template <typename Fill>
f::TextureDataHW* makeTexture(int w, int h, int32_t flags, Fill fill) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 4> c = fill(x, y);
            for (int k = 0; k < 4; ++k) pixels[static_cast<size_t>((y * w + x) * 4 + k)] = c[static_cast<size_t>(k)];
        }
    f::TextureDataHW* texture = f::GfxPlatform::current()->createTextureData();
    f::GfxPlatform::current()->uploadTexture(texture, w, h, pixels.data(), pixels.size(), 0, flags);
    return texture;
}

// Flips a bottom-up read-back into a top-down picture.
inline f::ImageBuffer flipRows(const f::ImageBuffer& image) {
    f::ImageBuffer out = image;
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[static_cast<size_t>(image.height - 1 - y) * row], row,
                    &out.pixels[static_cast<size_t>(y) * row]);
    return out;
}

inline std::array<int, 4> pixel(const f::ImageBuffer& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace gfxtest
