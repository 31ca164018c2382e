#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class ModelMesh;

// A skinned model: its mesh, its bone tree and the palette of bone matrices
// the skinned shaders take. Only the first BONE_COUNT bones are ever posed;
// nodes with a higher bone index are kept in the tree but never written.
class ModelSkin {
public:
    static constexpr int32_t BONE_COUNT = 16;

    struct BoneNode {
        uint8_t boneIndex = 0;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // x, y, z, w
        std::vector<std::unique_ptr<BoneNode>> children;
        BoneNode* parent = nullptr;
    };

    ModelSkin();
    ~ModelSkin();
    ModelSkin(const ModelSkin&) = delete;
    ModelSkin& operator=(const ModelSkin&) = delete;

    // Every matrix of the palette that the node count reaches (never more
    // than BONE_COUNT) back to identity.
    void resetPalette();
    // False, writing nothing, for a bone index the palette does not hold.
    bool setBoneMatrix(int32_t boneIndex, const float matrix[16]);
    // Matrices the drawing hands to the shader: min(node count, BONE_COUNT).
    int32_t getPaletteCount() const;
    // Sets every node's parent pointer from the tree.
    void linkParents();

    float m_bones[BONE_COUNT][16];
    int32_t m_nodeCount;
    std::unique_ptr<BoneNode> m_root;
    std::unique_ptr<ModelMesh> m_mesh;
};

} // namespace kv
