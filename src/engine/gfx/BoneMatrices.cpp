/*
 * Turns the current poses of an animation player into a skin's bone palette by walking the bone
 * tree from its root. A node's local matrix is multiplied onto its parent's, and the product in
 * the palette slot then serves as the parent matrix for that node's children. The recursion goes
 * depth first, so a parent's slot is finished before a child reads it.
 */
#include "engine/gfx/BoneMatrices.h"

#include "engine/gfx/Camera.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/ModelSkin.h"

#include <cstring>

namespace kv {
namespace {

// The local transform T(c) x T(t) x R(q) x T(-c). The rotation rows are the
// transpose of q's usual matrix: the clips store their keys that way.
void boneLocalMatrix(const float pivot[3], const AnimationPlayer::Pose& pose, float out[16])
{
    const float x = pose.rotation[0], y = pose.rotation[1], z = pose.rotation[2], w = pose.rotation[3];
    const float rows[3][3] = {
        {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)},
        {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)},
        {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)},
    };
    std::memset(out, 0, 16 * sizeof(float));
    for (int row = 0; row < 3; ++row) {
        float rc = 0.0f;  // R x (-c)
        for (int col = 0; col < 3; ++col) {
            out[col * 4 + row] = rows[row][col];
            rc -= rows[row][col] * pivot[col];
        }
        // The pivot goes in negated through the rotation and comes back unrotated, so a point at
        // the pivot moves by the translation alone.
        out[12 + row] = rc + pose.translation[row] + pivot[row];
    }
    out[15] = 1.0f;
}

void composeBoneNode(const ModelSkin::BoneNode& node, const float parent[16], ModelSkin& skin,
                     const std::vector<AnimationPlayer::Pose>& poses)
{
    const float* childParent = parent;
    const int index = node.boneIndex;
    // A negative index turns into a huge size_t and fails the second test, so it is skipped like
    // one without a pose.
    if (index < ModelSkin::BONE_COUNT && static_cast<size_t>(index) < poses.size()) {
        float local[16];
        boneLocalMatrix(node.position, poses[static_cast<size_t>(index)], local);
        f::multiplyMatrices(parent, local, skin.m_bones[index]);
        childParent = skin.m_bones[index];
    }
    for (const auto& child : node.children) {
        if (child) {
            composeBoneNode(*child, childParent, skin, poses);
        }
    }
}

} // namespace

void computeBoneMatrices(const Animation*, ModelSkin& skin, const AnimationPlayer& player)
{
    // Resetting first keeps bones that the walk does not reach from holding the previous pose.
    skin.resetPalette();
    if (!skin.m_root) {
        return;
    }
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    composeBoneNode(*skin.m_root, identity, skin, player.poses());
}

} // namespace kv
