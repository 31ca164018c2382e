/*
 * Checks how computeBoneMatrices turns a bone tree and sampled poses into the matrices in a skin's
 * m_bones. The skins are built by hand, and the clips hold one constant key per bone, so each
 * expected point can be worked out on paper. A test sets rotations on the clip first, then samples
 * it into the player, and only then computes the matrices. Results are judged by where points
 * land, except where exact elements matter.
 */
#include "engine/gfx/BoneMatrices.h"

#include "foundation/models/Animation.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/ModelSkin.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using BoneVec3 = std::array<float, 3>;

// Column-major product with w = 1: the translation sits in elements 12 to 14, and the bottom row
// is not used.
BoneVec3 boneApply(const float m[16], BoneVec3 p)
{
    BoneVec3 out{};
    for (int row = 0; row < 3; ++row) {
        out[static_cast<size_t>(row)] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    }
    return out;
}

void expectBonePoint(const float m[16], BoneVec3 in, BoneVec3 expected)
{
    const BoneVec3 got = boneApply(m, in);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << "axis " << i;
    }
}

// The parent owns the new node through a unique_ptr. The returned pointer stays valid when more
// children are added, since growing the vector moves the owners and not the nodes. The skin's
// m_nodeCount is left to the caller.
kv::ModelSkin::BoneNode* boneAddChild(kv::ModelSkin::BoneNode& parent, uint8_t index, BoneVec3 pivot)
{
    parent.children.push_back(std::make_unique<kv::ModelSkin::BoneNode>());
    kv::ModelSkin::BoneNode* node = parent.children.back().get();
    node->boneIndex = index;
    for (size_t i = 0; i < 3; ++i) {
        node->position[i] = pivot[i];
    }
    return node;
}

// A clip of one constant key per bone, sampled into a player.
struct BonePosedClip {
    // Declared before the player and so destroyed after it, as the player is initialised with this
    // clip's address.
    kv::Animation clip;
    kv::AnimationPlayer player;

    explicit BonePosedClip(int bones)
    {
        clip.duration = 2.0f;
        clip.addTracks(bones);
        for (auto& track : clip.tracks) {
            // One key in every track lets setRotation index key 0 of any bone without a check.
            track.push_back(kv::AnimationKey{});
        }
    }
    // Takes x, y, z, w and marks the key as having a rotation. Call it before sample, which reads
    // the clip into the player.
    void setRotation(int bone, std::array<float, 4> q)
    {
        kv::AnimationKey& key = clip.tracks[static_cast<size_t>(bone)][0];
        key.flags |= kv::AnimationKey::HAS_ROTATION;
        for (size_t i = 0; i < 4; ++i) {
            key.rotation[i] = q[i];
        }
    }
    void sample(int poses)
    {
        player.init(&clip, poses);
        // A step of zero samples the poses at the start of the clip.
        player.advance(0.0f);
    }
};

// Sine and cosine of 45 degrees: as z and w of a quaternion they make a quarter turn about z.
constexpr float kBoneHalfTurnComponent = 0.7071068f;

TEST(BoneMatrices, PivotRotationMovesPointsAsTheClipsStoreIt)
{
    kv::ModelSkin skin;
    skin.m_root = std::make_unique<kv::ModelSkin::BoneNode>();
    skin.m_root->position[1] = 1.0f;
    skin.m_nodeCount = 1;
    BonePosedClip posed(1);
    posed.setRotation(0, {0.0f, 0.0f, kBoneHalfTurnComponent, kBoneHalfTurnComponent});
    posed.sample(1);
    // Read the usual way the quaternion is +90 degrees about z, yet the points turn by -90. (1, 1,
    // 0) less the pivot (0, 1, 0) is (1, 0, 0), which turns to (0, -1, 0) and, with the pivot
    // added back, lands on (0, 0, 0).
    kv::computeBoneMatrices(&posed.clip, skin, posed.player);
    expectBonePoint(skin.m_bones[0], {1, 1, 0}, {0, 0, 0});
    expectBonePoint(skin.m_bones[0], {0, 2, 0}, {1, 1, 0});
}

// Root 0 with a child 1 and a grandchild 2, pivots apart.
struct BoneChainSkin {
    kv::ModelSkin skin;
    BoneChainSkin()
    {
        skin.m_root = std::make_unique<kv::ModelSkin::BoneNode>();
        kv::ModelSkin::BoneNode* child = boneAddChild(*skin.m_root, 1, {0, 1, 0});
        boneAddChild(*child, 2, {0, 2, 0});
        // The nodes were linked by hand, so the count must be set to match.
        skin.m_nodeCount = 3;
    }
};

TEST(BoneMatrices, IdentityPosesGiveIdentityAndRootTurnsMoveDescendants)
{
    BoneChainSkin chain;
    for (int b = 0; b < 3; ++b) {
        chain.skin.m_bones[b][3] = 42.0f;  // stale values the reset must clear
    }
    BonePosedClip still(3);
    still.sample(3);
    kv::computeBoneMatrices(&still.clip, chain.skin, still.player);
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < 16; ++i) {
            // Elements 0, 5, 10 and 15 form the diagonal. The comparison is exact: with identity
            // poses the pivots must cancel out completely.
            EXPECT_EQ(chain.skin.m_bones[b][i], i % 5 == 0 ? 1.0f : 0.0f) << "bone " << b << " element " << i;
        }
    }

    BonePosedClip turned(3);
    turned.setRotation(0, {0.0f, 0.0f, kBoneHalfTurnComponent, kBoneHalfTurnComponent});
    turned.sample(3);
    kv::computeBoneMatrices(&turned.clip, chain.skin, turned.player);
    // The root pivots about the origin by -90 degrees about z: every
    // descendant follows, though only the root has a key.
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        expectBonePoint(chain.skin.m_bones[b], {0, 3, 0}, {3, 0, 0});
    }
}

TEST(BoneMatrices, OutOfRangeBonesAreSkippedAndUntouchedMatricesKept)
{
    kv::ModelSkin skin;
    skin.m_root = std::make_unique<kv::ModelSkin::BoneNode>();
    // Bone 20 is past the palette, bone 5 past the poses: both are skipped,
    // and their children take the root's matrix as parent.
    kv::ModelSkin::BoneNode* far = boneAddChild(*skin.m_root, 20, {0, 0, 0});
    boneAddChild(*far, 1, {0, 0, 0});
    kv::ModelSkin::BoneNode* unposed = boneAddChild(*skin.m_root, 5, {0, 0, 0});
    boneAddChild(*unposed, 2, {0, 0, 0});
    // The tree has five nodes, but the count covers only matrices 0 to 2, those the test expects
    // to be written.
    skin.m_nodeCount = 3;
    skin.m_bones[5][12] = 7.0f;   // bone 5 lies beyond the bone count of 3: kept
    skin.m_bones[15][13] = 9.0f;  // beyond the bone count: kept

    BonePosedClip posed(3);
    posed.setRotation(0, {0.0f, 0.0f, kBoneHalfTurnComponent, kBoneHalfTurnComponent});
    posed.sample(3);
    kv::computeBoneMatrices(&posed.clip, skin, posed.player);
    for (int b : {1, 2}) {
        SCOPED_TRACE(b);
        // The -90 degree turn of the root takes (0, 1, 0) to (1, 0, 0). If a skipped bone broke
        // the chain, the point would stay where it was.
        expectBonePoint(skin.m_bones[b], {0, 1, 0}, {1, 0, 0});
    }
    EXPECT_EQ(skin.m_bones[5][12], 7.0f);
    EXPECT_EQ(skin.m_bones[15][13], 9.0f);
}

} // namespace
