/*
 * Keeps the palette of bone matrices and the upward links of the bone tree. The constructor sets
 * the full palette to identity; later resets cover only the part m_nodeCount reaches, so the count
 * has to be set together with the tree. The parent links are raw pointers into nodes owned by
 * m_root and last only as long as that tree.
 */
#include "foundation/models/ModelSkin.h"

#include "foundation/models/ModelMesh.h"

#include <cstring>

namespace kv {

namespace {

void setIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i) {
        // In a 4 by 4 matrix the diagonal sits at elements 0, 5, 10 and 15, the multiples of 5.
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

} // namespace

ModelSkin::ModelSkin()
    : m_nodeCount(0)
{
    for (auto& bone : m_bones) {
        setIdentity(bone);
    }
}

ModelSkin::~ModelSkin() = default;

void ModelSkin::resetPalette()
{
    for (int32_t i = 0; i < getPaletteCount(); ++i) {
        setIdentity(m_bones[i]);
    }
}

bool ModelSkin::setBoneMatrix(int32_t boneIndex, const float matrix[16])
{
    if (boneIndex < 0 || boneIndex >= BONE_COUNT) {
        return false;
    }
    std::memcpy(m_bones[boneIndex], matrix, sizeof(m_bones[boneIndex]));
    return true;
}

int32_t ModelSkin::getPaletteCount() const
{
    // 20 nodes give 16, 7 nodes give 7.
    return m_nodeCount < BONE_COUNT ? m_nodeCount : BONE_COUNT;
}

void ModelSkin::linkParents()
{
    if (!m_root) {
        return;
    }
    // Iterative: the tree's depth is bounded by the reader, but walking
    // it needs no stack of its own either way.
    std::vector<BoneNode*> pending{m_root.get()};
    m_root->parent = nullptr;
    while (!pending.empty()) {
        BoneNode* node = pending.back();
        pending.pop_back();
        for (auto& child : node->children) {
            child->parent = node;
            pending.push_back(child.get());
        }
    }
}

} // namespace kv
