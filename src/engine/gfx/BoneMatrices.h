#pragma once

namespace kv {

class Animation;
class AnimationPlayer;
class ModelSkin;

// Poses a skinned model: resets its palette, then composes every bone of its
// tree from the player's poses, depth first, each bone as
// parent x T(pivot) x T(translation) x R(rotation) x T(-pivot).
// A node whose bone index is 16 or more, or has no pose, is skipped: its
// children are composed with the parent's matrix. The clip is unused.
void computeBoneMatrices(const Animation* clip, ModelSkin& skin, const AnimationPlayer& player);

} // namespace kv
