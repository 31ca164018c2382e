/*
 * Poses a leader's skin from its animation player and reports the matrix that the head bone moves
 * with. The bone palette is computed first; the head is then found by name in the animation set
 * and looked up in the skin's bone tree, which reads that fresh palette. Without a running
 * animation the palette is reset instead.
 */
#include "visual/render/LeaderPose.h"

#include <cstring>

#include "battle/components/types/CompLeader.h"
#include "battle/objects/GameObject.h"
#include "engine/gfx/BoneMatrices.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"
#include "foundation/models/ModelSkin.h"

namespace kv {

namespace {

CompLeader* leaderOf(const GameObject* object) {
    return object ? static_cast<CompLeader*>(const_cast<GameObject*>(object)->getComponent(CompLeader::TYPE)) : nullptr;
}

// The matrix the head moves with: its own palette entry when the sampling
// posed it, else that of its nearest posed ancestor (a bone without a
// track is carried by its parent); null when the tree lacks the bone.
const float* headMatrixIn(const ModelSkin::BoneNode& node, int32_t head, const float* carried, const ModelSkin& skin,
                          size_t posed) {
    const float* here = carried;
    // The index must lie inside the palette and among the bones the player has posed; otherwise
    // the matrix carried down from the ancestor stays in force.
    if (node.boneIndex < ModelSkin::BONE_COUNT && node.boneIndex < posed) here = skin.m_bones[node.boneIndex];
    if (node.boneIndex == head) return here;
    for (const auto& child : node.children)
        if (child)
            if (const float* found = headMatrixIn(*child, head, here, skin, posed)) return found;
    return nullptr;
}

int32_t headBoneOf(const AnimationSet* set) {
    if (!set) return -1;
    // The first bone with exactly this name wins; -1 stands for no set or no such bone.
    for (int32_t i = 0; i < AnimationSet::BONES; ++i)
        if (set->boneName(i) == "Head") return i;
    return -1;
}

}  // namespace

int32_t leaderHeadBone(const GameObject* object) {
    const CompLeader* leader = leaderOf(object);
    return headBoneOf(leader ? leader->animationSet() : nullptr);
}

bool poseLeaderSkin(const AnimationPlayer* player, const AnimationSet* set, ModelSkin& skin, float head[16]) {
    // On this path head is not written, so the caller's matrix keeps its earlier value.
    if (!player || !player->animation()) {
        skin.resetPalette();
        return false;
    }
    computeBoneMatrices(player->animation(), skin, *player);
    const int32_t bone = headBoneOf(set);
    if (bone >= 0 && skin.m_root && head) {
        // Carried into the root, so a head without any posed ancestor gets the identity.
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        if (const float* m = headMatrixIn(*skin.m_root, bone, identity, skin, player->poses().size()))
            std::memcpy(head, m, 16 * sizeof(float));
    }
    return true;
}

bool poseLeaderSkin(GameObject* object, ModelSkin& skin) {
    CompLeader* leader = leaderOf(object);
    // The head matrix is written straight into the leader. An object without a leader passes
    // nulls, which resets the palette and returns false.
    return poseLeaderSkin(leader ? leader->animationPlayer() : nullptr, leader ? leader->animationSet() : nullptr,
                          skin, leader ? leader->matrix() : nullptr);
}

}  // namespace kv
