#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

// Builds ".res" model files for the data tools and test fixtures. Chunks
// are appended in call order, so a test can also build files the game's
// exporter never would (chunks out of order, cut short, stray words).
class ModelWriter {
public:
    struct Outline {
        uint16_t kind = 0; // 1 circle: centre, then (radius, 0)
        uint8_t flags[8] = {};
        uint32_t value = 0;
        std::vector<float> xy; // x, y pairs
    };

    struct Mesh {
        std::vector<float> positions; // x, y, z per vertex
        std::vector<uint16_t> indices;
        // Optional per vertex (empty: normal +z, texture coordinate 0, white).
        std::vector<float> normals;    // x, y, z
        std::vector<float> uvs;        // u, v
        std::vector<uint32_t> colours; // RGBA, red in the low byte
        // Skinned meshes: weight, bone, weight, bone per vertex (empty: all
        // on bone 0).
        std::vector<float> weights;
        // HEAD box; when not given the box of the positions (zero when none).
        bool hasBox = false;
        float boxMin[3] = {0.0f, 0.0f, 0.0f};
        float boxMax[3] = {0.0f, 0.0f, 0.0f};
    };

    struct Bone {
        uint8_t index = 0;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::vector<Bone> children;
    };

    void tag(uint32_t tag);
    void u8(uint8_t value);
    void u16(uint16_t value);
    void u32(uint32_t value);
    void f32(float value);

    void version(uint32_t version);
    void ident(const std::string& first, const std::string& name);
    void info(uint32_t a, uint32_t b, uint32_t c);
    // list 0 COLS, 1 COLX.
    void outlines(int list, const std::vector<Outline>& outlines);
    // FILL, MESH, COLM or SKIN with its vertex layout: position from the
    // mesh, texture coordinate 0, normal +z, skinning (1, 0, 0, 0), white.
    void mesh(uint32_t tag, const Mesh& mesh);
    void bones(const Bone& root);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    // An axis-aligned box mesh: 8 corners, 12 triangles.
    static Mesh boxMesh(const float boxMin[3], const float boxMax[3]);

    // Low-poly lit primitives appended to a mesh, each with its own
    // texture coordinate and colour: a box with face normals (24 corners,
    // 12 triangles), a cylinder along y (8 sides and caps, 32 triangles)
    // a sphere (4 bands of 8, 48 triangles) and a capsule along y (a
    // cylinder between two hemispheres, 64 triangles; `height` is its whole
    // length from `base`). False when the mesh would pass 65535 vertices.
    struct Look {
        float uv[2] = {0.0f, 0.0f};
        uint32_t colour = 0xFFFFFFFFu;
        // Boxes: each face spans this texture rectangle (u0, v0, u1, v1; a
        // label plate) instead of the one uv.
        bool faceUv = false;
        float faceRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    };
    static bool appendBox(Mesh& mesh, const float boxMin[3], const float boxMax[3], const Look& look);
    static bool appendCylinder(Mesh& mesh, const float base[3], float radius, float height, const Look& look);
    static bool appendSphere(Mesh& mesh, const float centre[3], float radius, const Look& look);
    static bool appendCapsule(Mesh& mesh, const float base[3], float radius, float height, const Look& look);

    // Two-bone weights for the vertices from `first` on: at or below
    // `bend[0]` (y) on `lower` alone, at or above `bend[1]` on `upper`
    // alone, a linear blend between.
    static void bendWeights(Mesh& mesh, size_t first, uint8_t lower, uint8_t upper, const float bend[2]);

    // A model from its JSON source (see tools/modeltool.cpp); false with a
    // message naming the bad member.
    static bool fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& error);

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace kv
